/* A caller in plain C, as programs built by other compilers call the library:
 * each by-value string is one stack slot with the address of its characters,
 * behind the 16-byte header, and its reference goes to the callee. The
 * string manager keeps every block in a fixed pool and never gives memory
 * back, so a double free is counted rather than corrupting the heap. */
#include "OutsideCaller.h"

#include <string.h>
#include <wchar.h>

struct Manager;

/* Sits directly before the characters, so MakeString hands out header + 1 and HeaderOf steps back
   by one Header. refs is the count that the callee and ReleaseString decrement. manager tells
   whoever drops the last reference which table's Free to call. */
typedef struct Header {
    struct Manager* manager;
    int length;
    int capacity;
    long refs;
} Header;

/* The callee reaches these entries only through a header's manager pointer, and each entry takes
   that manager as its this argument. */
typedef struct ManagerTable {
    Header*(__thiscall* Allocate)(struct Manager* self, int chars, int charSize);
    void(__thiscall* Free)(struct Manager* self, Header* data);
    Header*(__thiscall* Reallocate)(struct Manager* self, Header* data, int chars, int charSize);
    Header*(__thiscall* GetNilString)(struct Manager* self);
    struct Manager*(__thiscall* Clone)(struct Manager* self);
} ManagerTable;

/* Each call can make at most 16 strings of at most 128 characters. Past either limit, Allocate
   returns NULL and MakeString then returns NULL. */
enum { kPoolBlocks = 16, kBlockChars = 128 };

/* chars follows the header directly and has room for kBlockChars characters plus the terminator,
   so header + 1 is the first character. */
typedef struct Block {
    Header header;
    wchar_t chars[kBlockChars + 1];
} Block;

/* used is the next unused pool slot and only grows until ManagerInit clears the whole manager.
   frees[i] counts the Free calls for pool[i]. nil is the shared empty text and lies outside the
   pool. */
typedef struct Manager {
    const ManagerTable* table;
    Block pool[kPoolBlocks];
    int used;
    int frees[kPoolBlocks];
    int strayFrees;
    Block nil;
} Manager;

/* Hands out pool slots in order, each with one reference and empty text, and refuses any character
   size other than two bytes. For example, a 5-character text takes pool[used], and used goes up by
   one. */
static Header* __thiscall ManagerAllocate(Manager* self, int chars, int charSize)
{
    Block* block;
    if (chars > kBlockChars || charSize != (int)sizeof(wchar_t) || self->used == kPoolBlocks)
        return NULL;
    block = &self->pool[self->used++];
    block->header.manager = self;
    block->header.length = 0;
    block->header.capacity = chars;
    block->header.refs = 1;
    block->chars[0] = 0;
    return &block->header;
}

/* Only counts. A header inside pool[0..used) bumps the counter of its slot, and anything else
   counts as stray. Because memory is never reused, a second Free of one block shows up as frees[i]
   == 2 instead of touching the heap. */
static void __thiscall ManagerFree(Manager* self, Header* data)
{
    int i;
    for (i = 0; i < self->used; ++i) {
        if (data == &self->pool[i].header) {
            ++self->frees[i];
            return;
        }
    }
    ++self->strayFrees; /* the nil text included: it is never freed */
}

/* Every block already has kBlockChars characters of room, so any size up to that keeps the same
   header and no size beyond it is granted. */
static Header* __thiscall ManagerReallocate(Manager* self, Header* data, int chars, int charSize)
{
    (void)self;
    return chars <= kBlockChars && charSize == (int)sizeof(wchar_t) ? data : NULL;
}

/* Each request adds a reference to the one nil block. nilRefsAfter minus nilRefsBefore therefore
   counts the empty texts handed out and not given back. */
static Header* __thiscall ManagerGetNilString(Manager* self)
{
    InterlockedIncrement(&self->nil.header.refs);
    return &self->nil.header;
}

static Manager* __thiscall ManagerClone(Manager* self) { return self; }

static const ManagerTable kTable = {ManagerAllocate, ManagerFree, ManagerReallocate, ManagerGetNilString,
                                    ManagerClone};

/* The memset zeroes the pool, every counter and used, so each call starts from an empty ledger. */
static void ManagerInit(Manager* manager)
{
    memset(manager, 0, sizeof(*manager));
    manager->table = &kTable;
    manager->nil.header.manager = manager;
    manager->nil.header.refs = 1; /* the manager's own */
}

/* A new string with one reference, through the manager's table as any
 * framework code would. */
static const wchar_t* MakeString(Manager* manager, const wchar_t* text)
{
    size_t length = wcslen(text);
    Header* header;
    /* An empty text takes no pool slot; it becomes another reference to nil. */
    if (length == 0)
        header = manager->table->GetNilString(manager);
    else {
        header = manager->table->Allocate(manager, (int)length, sizeof(wchar_t));
        if (!header)
            return NULL;
        /* Copying length + 1 characters brings the terminator along. For example, L"GROUP1" copies
           7 characters and sets length to 6. */
        memcpy(header + 1, text, (length + 1) * sizeof(wchar_t));
        header->length = (int)length;
    }
    return (const wchar_t*)(header + 1);
}

static Header* HeaderOf(const wchar_t* chars) { return (Header*)chars - 1; }

/* Works as a caller's string class would. It drops one reference and, at zero or below, calls Free
   on the manager recorded in the header. */
static void ReleaseString(const wchar_t* chars)
{
    Header* header = HeaderOf(chars);
    if (InterlockedDecrement(&header->refs) <= 0)
        header->manager->table->Free(header->manager, header);
}

/* Counts each pool block by its number of Free calls, skipping the kept block, whose count is
   reported on its own. A block that was never freed counts in made but in neither tally. For
   example, with 10 blocks made and one kept, freedOnce can be at most 9. */
static void Tally(const Manager* manager, int kept, OutsideLedger* ledger)
{
    int i;
    ledger->made = manager->used;
    ledger->freedOnce = ledger->freedTwice = 0;
    for (i = 0; i < manager->used; ++i) {
        if (i == kept)
            continue;
        if (manager->frees[i] == 1)
            ++ledger->freedOnce;
        else if (manager->frees[i] > 1)
            ++ledger->freedTwice;
    }
    ledger->strayFrees = manager->strayFrees;
    ledger->nilRefsAfter = manager->nil.header.refs;
}

/* Eleven pointer-sized by-value string arguments under __cdecl, one per text. */
typedef int(__cdecl* AddLogFn)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                               const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                               const wchar_t*);
typedef wchar_t*(__cdecl* SetEncryptionFn)(const wchar_t*);
typedef void(__cdecl* FreeTextFn)(wchar_t*);

/* One manager for the whole process. Each exported call re-initialises it, so the ledger describes
   only the latest call, and two calls must not run at once. */
static Manager g_manager;

int OutsideCallAddLog(HMODULE library, const wchar_t* const texts[kOutsideArguments], int kept,
                      OutsideLedger* ledger)
{
    AddLogFn addLog = (AddLogFn)(void*)GetProcAddress(library, "Dll_AddLog");
    const wchar_t* s[kOutsideArguments];
    const wchar_t* keptString = NULL;
    int keptBlock = -1;
    int i, result;

    /* The ledger is zeroed first, so even the early -1 returns leave it in a known state. */
    memset(ledger, 0, sizeof(*ledger));
    if (!addLog)
        return -1;
    /* nilRefsBefore is read after the reset, so it is the manager's own single reference. */
    ManagerInit(&g_manager);
    ledger->nilRefsBefore = g_manager.nil.header.refs;
    for (i = 0; i < kOutsideArguments; ++i) {
        s[i] = MakeString(&g_manager, texts[i]);
        if (!s[i])
            return -1;
        /* An empty kept text is nil, which has no pool slot, so only a non-empty kept text is
           tracked. Its slot is the one just taken, used - 1. */
        if (i == kept && texts[i][0]) {
            keptString = s[i];
            keptBlock = g_manager.used - 1;
            /* This extra reference stands for the caller's second copy. If the callee releases
               only its own reference, the count ends at 1 and keptFreed stays 0. */
            InterlockedIncrement(&HeaderOf(keptString)->refs);
        }
    }

    result = addLog(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10]);

    /* Tally and the kept figures are read before the caller drops its second reference, so they
       show only what the callee did. */
    Tally(&g_manager, keptBlock, ledger);
    if (keptString) {
        ledger->keptRefs = HeaderOf(keptString)->refs;
        ledger->keptFreed = g_manager.frees[keptBlock];
        ReleaseString(keptString);
    }
    return result;
}

int OutsideCallSetEncryption(HMODULE library, const wchar_t* text, wchar_t* checksum, int checksumChars,
                             OutsideLedger* ledger)
{
    SetEncryptionFn setEncryption = (SetEncryptionFn)(void*)GetProcAddress(library, "Dll_SetEncryption");
    FreeTextFn freeText = (FreeTextFn)(void*)GetProcAddress(library, "Dll_FreeText");
    wchar_t* result;

    memset(ledger, 0, sizeof(*ledger));
    /* A checksumChars of zero or less is refused, because checksum[checksumChars - 1] below would
       then lie outside the buffer. */
    if (!setEncryption || !freeText || checksumChars <= 0)
        return 0;
    ManagerInit(&g_manager);
    ledger->nilRefsBefore = g_manager.nil.header.refs;
    result = setEncryption(MakeString(&g_manager, text));
    /* -1 matches no slot, so every block counts, including the one given to the export. */
    Tally(&g_manager, -1, ledger);
    if (!result)
        return 0;
    /* Copies at most checksumChars - 1 characters and then terminates by hand, because wcsncpy
       does not terminate a cut copy. With 33 characters of room, a 32-character checksum fits
       exactly. */
    wcsncpy(checksum, result, (size_t)checksumChars - 1);
    checksum[checksumChars - 1] = 0;
    /* The returned text goes back through the library's own release export, not through this
       manager. */
    freeText(result);
    return 1;
}
