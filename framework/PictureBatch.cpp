#include "framework/PictureBatch.h"

#include <utility>

#include "framework/BitmapFile.h"

namespace {

// One window thread asks at a time; a batch is made and ends on that thread.
thread_local CPictureBatch* t_current = nullptr;

}  // namespace

CPictureBatch::CPictureBatch(std::vector<CString> paths)
{
    ::InitializeCriticalSection(&m_lock);
    m_slots.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        m_slots[i].path = std::move(paths[i]);
    // One reader beside the asking thread, which reads too once it waits:
    // with two cores the two share the list.
    if (m_slots.size() > 1)
        m_reader.Attach(::CreateThread(nullptr, 0, ReaderThread, this, 0, nullptr));
}

CPictureBatch::~CPictureBatch()
{
    if (!m_reader.IsNull())
        ::WaitForSingleObject(m_reader, INFINITE);
    for (Slot& slot : m_slots) {
        if (!slot.taken && slot.picture)
            ::DeleteObject(slot.picture);
    }
    ::DeleteCriticalSection(&m_lock);
}

std::unique_ptr<CPictureBatch> CPictureBatch::StartUnlessReading(std::vector<CString> paths)
{
    if (t_current || paths.empty())
        return nullptr;
    return std::make_unique<CPictureBatch>(std::move(paths));
}

CPictureBatch* CPictureBatch::Current() noexcept { return t_current; }

CPictureBatch::CScope::CScope(CPictureBatch* batch) noexcept : m_pOuter(t_current)
{
    if (batch)
        t_current = batch;
}

CPictureBatch::CScope::~CScope() { t_current = m_pOuter; }

DWORD WINAPI CPictureBatch::ReaderThread(void* batch)
{
    while (static_cast<CPictureBatch*>(batch)->ReadNext()) {
    }
    return 0;
}

bool CPictureBatch::ReadNext()
{
    const LONG index = ::InterlockedIncrement(&m_nextSlot);
    if (index >= static_cast<LONG>(m_slots.size()))
        return false;
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.picture = ReadBitmapFile(slot.path);
    ::EnterCriticalSection(&m_lock);
    slot.done = 1;
    ::LeaveCriticalSection(&m_lock);
    ::WakeAllConditionVariable(&m_slotDone);
    return true;
}

bool CPictureBatch::Take(const CString& path, HBITMAP& picture)
{
    for (Slot& slot : m_slots) {
        if (slot.taken || slot.path != path)
            continue;
        // Read along until this listing is done: by this thread when it
        // comes first, else by waiting for the reader that has it.
        while (!slot.done && ReadNext()) {
        }
        ::EnterCriticalSection(&m_lock);
        while (!slot.done)
            ::SleepConditionVariableCS(&m_slotDone, &m_lock, INFINITE);
        ::LeaveCriticalSection(&m_lock);
        slot.taken = true;
        picture = std::exchange(slot.picture, nullptr);
        return picture != nullptr;
    }
    ++m_nMisses;
    return false;
}

size_t CPictureBatch::Untaken() const noexcept
{
    size_t untaken = 0;
    for (const Slot& slot : m_slots)
        untaken += slot.taken ? 0 : 1;
    return untaken;
}
