// The non-GDI handle owners: what each operation releases and what it keeps,
// seen from the system's side, for every kind with its own release call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "framework/Handles.h"
#include "tests/support/TestSupport.h"

namespace {

// Each kind makes two different live handles and tells whether one is still
// open; Release is for the handles a test keeps for itself.

struct RegistryKeys {
    static constexpr const char* kName = "RegistryKeys";
    using Owner = CRegKey;
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    // Each open of the same key returns a handle of its own, so the two handles differ and close
    // separately; which is unused.
    static Handle Make(int)
    {
        HKEY key = nullptr;
        ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
        return key;
    }
    static bool Alive(Handle key)
    {
        DWORD subKeys = 0;
        // The query fails on a closed key, so success means the handle is still open.
        return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    static void Release(Handle key) { ::RegCloseKey(key); }
};

struct InternetHandles {
    static constexpr const char* kName = "InternetHandles";
    using Owner = CInternetHandle;
    using Handle = HINTERNET;
    static Handle Invalid() { return nullptr; }
    // Each call opens a new session handle.
    static Handle Make(int) { return ::InternetOpenW(L"handles test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); }
    static bool Alive(Handle handle)
    {
        DWORD type = 0, size = sizeof(type);
        // Asking for the handle's type fails once the handle is closed.
        return ::InternetQueryOptionW(handle, INTERNET_OPTION_HANDLE_TYPE, &type, &size) != FALSE;
    }
    static void Release(Handle handle) { ::InternetCloseHandle(handle); }
};

struct Icons {
    static constexpr const char* kName = "Icons";
    using Owner = CIcon;
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    static Handle Make(int which)
    {
        // A 32 by 32 icon with one plane and one bit per pixel takes 4 bytes a row, so each mask
        // is 128 bytes; which sets a different XOR pattern for the second icon.
        BYTE andMask[32 * 4];
        BYTE xorMask[32 * 4];
        memset(andMask, 0, sizeof(andMask));
        memset(xorMask, which ? 0xFF : 0x0F, sizeof(xorMask));
        return ::CreateIcon(nullptr, 32, 32, 1, 1, andMask, xorMask);
    }
    static bool Alive(Handle icon)
    {
        ICONINFO info{};
        // GetIconInfo hands back its own copies of the icon's bitmaps, which are deleted here so
        // that a check leaks no GDI objects; a monochrome icon has no colour bitmap.
        if (!::GetIconInfo(icon, &info))
            return false;
        ::DeleteObject(info.hbmMask);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        return true;
    }
    static void Release(Handle icon) { ::DestroyIcon(icon); }
};

struct Menus {
    static constexpr const char* kName = "Menus";
    using Owner = CMenu;
    using Handle = HMENU;
    static Handle Invalid() { return nullptr; }
    static Handle Make(int) { return ::CreatePopupMenu(); }
    static bool Alive(Handle menu) { return ::IsMenu(menu) != FALSE; }
    static void Release(Handle menu) { ::DestroyMenu(menu); }
};

// System libraries this program does not load itself: each is loaded once,
// so it leaves the process when its one reference is freed.
struct Libraries {
    static constexpr const char* kName = "Libraries";
    using Owner = CLibrary;
    using Handle = HMODULE;
    // Make uses the name at index which, so each handle belongs to a different library.
    static constexpr const wchar_t* kNames[2] = {L"sensapi.dll", L"msimg32.dll"};
    static Handle Invalid() { return nullptr; }
    static Handle Make(int which)
    {
        if (::GetModuleHandleW(kNames[which]))
            return nullptr;  // already loaded: its unloading could not be seen
        return LoadSystemLibrary(kNames[which]);
    }
    static bool Alive(Handle module)
    {
        // Once a library is freed and unloaded, its name no longer finds it, so a match with the
        // same handle means it is still loaded.
        for (const wchar_t* name : kNames)
            if (::GetModuleHandleW(name) == module)
                return true;
        return false;
    }
    static void Release(Handle module) { ::FreeLibrary(module); }
};

struct KernelHandles {
    static constexpr const char* kName = "KernelHandles";
    using Owner = CHandle;
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    // An unnamed manual-reset event: each call makes a new kernel object.
    static Handle Make(int) { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    static bool Alive(Handle handle)
    {
        DWORD flags = 0;
        return ::GetHandleInformation(handle, &flags) != FALSE;
    }
    static void Release(Handle handle) { ::CloseHandle(handle); }
};

struct FileHandles {
    static constexpr const char* kName = "FileHandles";
    using Owner = CFileHandle;
    using Handle = HANDLE;
    // CreateFileW fails with INVALID_HANDLE_VALUE rather than null, and the file owner's empty
    // value is compared against it.
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static Handle Make(int which)
    {
        // One static folder serves every call. The two names keep a and b apart, since share mode
        // 0 refuses a second open of a file that is still open, and FILE_FLAG_DELETE_ON_CLOSE
        // removes each file when its handle closes.
        static testing_support::TempDir folder;
        return ::CreateFileW(folder.File(which ? L"b.txt" : L"a.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    // A file handle is a kernel handle, so it is checked the same way.
    static bool Alive(Handle handle) { return KernelHandles::Alive(handle); }
    static void Release(Handle handle) { ::CloseHandle(handle); }
};

template <class Kind>
class HandleOwner : public ::testing::Test {};

using Kinds = ::testing::Types<RegistryKeys, InternetHandles, Icons, Menus, Libraries, KernelHandles, FileHandles>;

// Names each typed instance after its kind rather than its index.
struct KindNames {
    template <class Kind>
    static std::string GetName(int) { return Kind::kName; }
};

TYPED_TEST_SUITE(HandleOwner, Kinds, KindNames);

}  // namespace

// An owner starts with handle a; b is a second live handle. After the step,
// each handle is open or not and the owner holds a, b or nothing; when the
// owner then goes, what it held goes with it.
TYPED_TEST(HandleOwner, EachStepReleasesWhatItGivesUpAndKeepsWhatItHolds)
{
    using Kind = TypeParam;
    using Owner = typename Kind::Owner;
    using Handle = typename Kind::Handle;
    enum Holds { A, B, Nothing };
    // aOpen and bOpen are what the system reports right after act, with the owner still alive;
    // holds is what the owner then holds.
    struct Step {
        const char* name;
        std::function<void(Owner& owner, Handle a, Handle b)> act;
        bool aOpen;
        bool bOpen;
        Holds holds;
    };
    // Attach releases the held handle only when it is given a different one; Detach gives a back
    // unreleased; Close releases it.
    const Step steps[] = {
        {"Attach another", [](Owner& owner, Handle, Handle b) { owner.Attach(b); }, false, true, B},
        {"Attach the one held", [](Owner& owner, Handle a, Handle) { owner.Attach(a); }, true, true, A},
        {"address for a call that returns a handle",
         [](Owner& owner, Handle a, Handle b) {
             // Taking the owner's address releases the held handle and empties the slot before a
             // call writes a new handle into it.
             Handle* slot = &owner;
             EXPECT_FALSE(Kind::Alive(a)) << "released before its address was given out";
             EXPECT_EQ(*slot, Kind::Invalid());
             *slot = b;
         },
         false, true, B},
        {"Detach",
         [](Owner& owner, Handle a, Handle) {
             EXPECT_EQ(owner.Detach(), a);
             EXPECT_TRUE(owner.IsNull());
         },
         true, true, Nothing},
        {"Close", [](Owner& owner, Handle, Handle) { owner.Close(); }, false, true, Nothing},
        {"moved into a new owner",
         [](Owner& owner, Handle a, Handle) {
             {
                 // A move leaves the source empty and passes ownership on, so a is released only
                 // when the target goes.
                 Owner target(std::move(owner));
                 EXPECT_TRUE(owner.IsNull());
                 EXPECT_EQ(static_cast<Handle>(target), a);
                 EXPECT_TRUE(Kind::Alive(a));
             }
             EXPECT_FALSE(Kind::Alive(a)) << "the target owned it";
         },
         false, true, Nothing},
        {"moved onto an owner of another",
         [](Owner& owner, Handle a, Handle b) {
             {
                 Owner target(b);
                 // Move assignment releases the target's own b before it takes a.
                 target = std::move(owner);
                 EXPECT_TRUE(owner.IsNull());
                 EXPECT_EQ(static_cast<Handle>(target), a);
                 EXPECT_TRUE(Kind::Alive(a));
                 EXPECT_FALSE(Kind::Alive(b)) << "the target's own handle is released";
             }
             EXPECT_FALSE(Kind::Alive(a)) << "the target owned it";
         },
         false, false, Nothing},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step gets two fresh live handles; for Libraries, Make gives null when a library is
        // already loaded, and the asserts stop the test there.
        const Handle a = Kind::Make(0);
        const Handle b = Kind::Make(1);
        ASSERT_NE(a, Kind::Invalid());
        ASSERT_NE(b, Kind::Invalid());
        ASSERT_NE(a, b);
        ASSERT_TRUE(Kind::Alive(a) && Kind::Alive(b));
        {
            Owner owner(a);
            step.act(owner, a, b);
            EXPECT_EQ(Kind::Alive(a), step.aOpen) << "a";
            EXPECT_EQ(Kind::Alive(b), step.bOpen) << "b";
            // A maps to a, B maps to b, and Nothing maps to the kind's empty value.
            EXPECT_EQ(static_cast<Handle>(owner), step.holds == A ? a : step.holds == B ? b : Kind::Invalid());
            EXPECT_EQ(owner.IsNull(), step.holds == Nothing);
        }
        // A held handle must close when its owner leaves scope.
        if (step.holds == A) {
            EXPECT_FALSE(Kind::Alive(a)) << "released when its owner went";
        }
        if (step.holds == B) {
            EXPECT_FALSE(Kind::Alive(b)) << "released when its owner went";
        }
        // What no owner held is the test's to release.
        for (Handle kept : {a, b})
            if (Kind::Alive(kept))
                Kind::Release(kept);
        // Nothing stays open into the next step, so Libraries can load both libraries afresh.
        ASSERT_FALSE(Kind::Alive(a) || Kind::Alive(b));
    }
}

TYPED_TEST(HandleOwner, AnEmptyOwnerHoldsTheKindsOwnNothing)
{
    using Kind = TypeParam;
    typename Kind::Owner owner;
    EXPECT_TRUE(owner.IsNull());
    EXPECT_EQ(static_cast<typename Kind::Handle>(owner), Kind::Invalid());
    // operator& yields the slot's address, and an empty owner's slot holds the kind's empty value.
    EXPECT_EQ(*&owner, Kind::Invalid());
    // Detaching from an empty owner gives the empty value.
    EXPECT_EQ(owner.Detach(), Kind::Invalid());
}
