// CPictureBatch: picture files read ahead on a second thread while the
// window's thread goes on with other work. While a batch lives, LoadBitmapFile
// on its thread takes the batch's picture for a path instead of reading the
// file again, helping with the reading when it gets there first; what nobody
// took is released with the batch.
//
// The paths are listed in the order the pictures will be asked for, each as
// often as it will be asked for. A path the batch does not hold is read as
// usual, so a list that misses one costs time, never a picture.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "framework/CString.h"
#include "framework/Handles.h"

class CPictureBatch {
public:
    // Starts reading at once.
    explicit CPictureBatch(std::vector<CString> paths);
    CPictureBatch(const CPictureBatch&) = delete;
    CPictureBatch& operator=(const CPictureBatch&) = delete;
    // Waits for the reader and releases the pictures nobody took.
    ~CPictureBatch();

    // A batch for these paths, or null when one is already being asked on
    // this thread (its list is taken to cover what the caller will read).
    static std::unique_ptr<CPictureBatch> StartUnlessReading(std::vector<CString> paths);
    // The batch that LoadBitmapFile asks on this thread, or null.
    static CPictureBatch* Current() noexcept;
    // Makes a batch the one LoadBitmapFile asks on this thread until the
    // scope ends; a null batch changes nothing.
    class CScope {
    public:
        explicit CScope(CPictureBatch* batch) noexcept;
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
        ~CScope();

    private:
        CPictureBatch* m_pOuter;
    };

    // The picture read for the first untaken listing of this path, now the
    // caller's; false when the batch holds none for it.
    bool Take(const CString& path, HBITMAP& picture);

    // How well the list matched: listings nobody took, and paths asked for
    // that the batch did not hold.
    size_t Untaken() const noexcept;
    size_t Misses() const noexcept { return m_nMisses; }

private:
    struct Slot {
        CString path;
        HBITMAP picture = nullptr;
        bool taken = false;
        volatile LONG done = 0;
    };

    static DWORD WINAPI ReaderThread(void* batch);
    // Reads the next listing nobody has claimed; false when none is left.
    bool ReadNext();

    std::vector<Slot> m_slots;
    volatile LONG m_nextSlot = -1;
    size_t m_nMisses = 0;
    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_slotDone = CONDITION_VARIABLE_INIT;
    CHandle m_reader;
};
