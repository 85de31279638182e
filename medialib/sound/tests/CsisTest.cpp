// The registry of named audio interfaces: tables, lookups, stale handles,
// function calls, instances and their references, watched variables, and the
// refusal of malformed tables.
#include "medialib/sound/Csis.h"

#include "base/core/Allocator.h"
#include "base/core/PrintChannels.h"
#include "tools/InterfaceTableWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Counts what it hands out and takes back.
class CountingAllocator : public Allocator
{
public:
    // Counts the request before malloc runs, so a failed allocation would be counted too. The
    // allocator parameter is ignored.
    void *Alloc(int size, const AllocatorParam *) override
    {
        Allocations++;
        return std::malloc((size_t)size);
    }
    void Free(void *memory, int) override
    {
        Frees++;
        std::free(memory);
    }
    // Tests compare these two totals to see exactly when an instance's memory is given back, since
    // the instance itself can't be read once it is freed.
    int Allocations = 0;
    int Frees = 0;
};

// A registered table that owns its block and unregisters it when it goes.
struct Table
{
    // The bytes are copied out of the writer, so one writer can fill several tables, each with its
    // own block at its own address.
    explicit Table(const InterfaceTableWriter &writer) : Bytes(writer.Build().Bytes()) {}
    // The destructor body runs before the members are destroyed, so the block leaves the registry
    // while its bytes still exist. A table that was refused, or already unregistered by hand, is
    // skipped.
    ~Table()
    {
        if (Registered) CsisUnregisterTable(Bytes.data());
    }
    int Register()
    {
        const int result = CsisRegisterTable(Bytes.data(), Bytes.size());
        // Set from the result, so a refused block is not unregistered later.
        Registered = result == CSIS_OK;
        return result;
    }
    // Clearing the flag keeps the destructor from unregistering the same block a second time.
    void Unregister()
    {
        CsisUnregisterTable(Bytes.data());
        Registered = false;
    }
    std::vector<uint8_t> Bytes;
    bool Registered = false;
};

// The hash is computed from the same name that goes into the key, so the two can't disagree.
CsisNameKey Key(const char *name, uint16_t tableId) { return CsisNameKey{name, tableId, CsisNameHash(name)}; }

int sCalls;
// Adds the node's context to the int behind the argument, so the sum shows which nodes ran:
// contexts 1 and 10 turn 0 into 11. A null argument is only counted.
void CountCall(void *argument, uintptr_t context)
{
    sCalls++;
    if (argument != nullptr) *(int *)argument += (int)context;
}

class CsisTest : public testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so Memory starts with both totals at
    // zero.
    void SetUp() override
    {
        CsisSetAllocator(&Memory);
        CsisInitLock();
        sCalls = 0;
    }
    // Memory dies with the fixture, so the library has to let go of it here. The tables in the
    // fixture are unregistered after this, when the members are destroyed.
    void TearDown() override { CsisSetAllocator(nullptr); }

    enum Kind
    {
        FUNCTION,
        CLASS,
        VARIABLE,
    };

    // Registers a table of one entry and answers a handle resolved to it.
    CsisHandle One(Kind kind, const char *name, uint16_t tableId, int32_t value = 0)
    {
        InterfaceTableWriter writer(tableId);
        if (kind == FUNCTION) writer.AddFunction(name);
        else if (kind == CLASS) writer.AddClass(name);
        else writer.AddVariable(name, value);
        // The table moves into the fixture because the returned handle refers to an entry of it. A
        // local table would be unregistered on return and leave the handle stale.
        Tables.push_back(std::make_unique<Table>(writer));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns a handle.
        EXPECT_EQ(Tables.back()->Register(), CSIS_OK);
        CsisHandle handle;
        CsisInitHandle(&handle);
        const CsisNameKey key = Key(name, tableId);
        const int found = kind == FUNCTION ? CsisFindFunctionLocked(&handle, &key)
                          : kind == CLASS  ? CsisFindClassLocked(&handle, &key)
                                           : CsisFindVariable(&handle, &key);
        EXPECT_EQ(found, CSIS_OK) << name;
        return handle;
    }

    CountingAllocator Memory;
    // Held by pointer so that growth of the vector doesn't copy a Table. A copy would have its
    // block at another address while still claiming to be registered.
    std::vector<std::unique_ptr<Table>> Tables;
};

TEST_F(CsisTest, AnUnresolvedHandleAnswersStaleAndStaysSo)
{
    CsisHandle handle;
    CsisInitHandle(&handle);
    int argument = 0;
    EXPECT_EQ(CsisCall(&handle, &argument), CSIS_ERR_STALE);
    // Asked twice, because the first call must not change the handle in a way that lets the second
    // one through.
    EXPECT_EQ(CsisCall(&handle, &argument), CSIS_ERR_STALE);
    EXPECT_EQ(handle.State, CSIS_ERR_STALE);
    // A lookup that finds nothing leaves it as it was.
    const CsisNameKey key = Key("Missing", 1);
    EXPECT_EQ(CsisFindFunction(&handle, &key), CSIS_ERR_NOT_FOUND);
    EXPECT_EQ(handle.State, CSIS_ERR_STALE);
}

TEST_F(CsisTest, ANameInTwoTablesResolvesToTheNewestWithTheKeysIdElseTheNewest)
{
    InterfaceTableWriter a(100), b(100), c(300);
    a.AddVariable("Shared", 1);
    b.AddVariable("Shared", 2);
    c.AddVariable("Shared", 3);
    // Declaration order is also registration order below, so c is the newest of the three and b is
    // newer than a although they share id 100.
    Table ta(a), tb(b), tc(c);
    ASSERT_EQ(ta.Register(), CSIS_OK);
    ASSERT_EQ(tb.Register(), CSIS_OK);
    ASSERT_EQ(tc.Register(), CSIS_OK);
    // Id 100 gives 2: c is newer but has another id, and b is newer than a. Id 300 matches c and
    // gives 3. Id 999 matches no table, so the newest one answers, again with 3.
    struct Case
    {
        uint16_t TableId;
        int32_t Expected;
    } cases[] = {{100, 2}, {300, 3}, {999, 3}};
    for (const Case &k : cases)
    {
        CsisHandle handle;
        CsisInitHandle(&handle);
        const CsisNameKey key = Key("Shared", k.TableId);
        ASSERT_EQ(CsisFindVariable(&handle, &key), CSIS_OK);
        EXPECT_EQ(handle.Entry->Value, k.Expected) << "table id " << k.TableId;
    }
}

TEST_F(CsisTest, EqualHashesWithDifferentNamesResolveByName)
{
    // Two names whose 15-bit hashes meet.
    std::vector<std::string> names;
    std::string first, second;
    // One slot for each possible 15-bit hash, holding the index of the latest name with that hash,
    // or -1 while no name has had it.
    std::vector<int> seen(0x8000, -1);
    // Ends without a limit of its own: there are 32768 hashes, so the 32769th distinct name at the
    // latest must repeat one.
    for (int i = 0; first.empty(); i++)
    {
        names.push_back("Sound" + std::to_string(i));
        const uint16_t h = CsisNameHash(names.back().c_str());
        if (seen[h] >= 0)
        {
            first = names[(size_t)seen[h]];
            second = names.back();
        }
        seen[h] = i;
    }
    ASSERT_EQ(CsisNameHash(first.c_str()), CsisNameHash(second.c_str()));
    InterfaceTableWriter writer(7);
    writer.AddVariable(first.c_str(), 11);
    writer.AddVariable(second.c_str(), 22);
    Table table(writer);
    ASSERT_EQ(table.Register(), CSIS_OK);
    CsisHandle handle;
    const CsisNameKey keyFirst = Key(first.c_str(), 7), keySecond = Key(second.c_str(), 7);
    // Both names are looked up because a search that compared hashes alone would give the same
    // entry for both, and one of the two values would then be wrong.
    ASSERT_EQ(CsisFindVariable(&handle, &keySecond), CSIS_OK);
    EXPECT_EQ(handle.Entry->Value, 22);
    ASSERT_EQ(CsisFindVariable(&handle, &keyFirst), CSIS_OK);
    EXPECT_EQ(handle.Entry->Value, 11);
}

TEST_F(CsisTest, AReRegisteredTableMakesAnOldHandleStaleOnceThenItResolvesAgain)
{
    InterfaceTableWriter writer(5);
    writer.AddFunction("Play");
    const CsisNameKey key = Key("Play", 5);
    CsisHandle handle;
    CsisInitHandle(&handle);
    {
        Table old(writer);
        ASSERT_EQ(old.Register(), CSIS_OK);
        ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
        // Unregistered while the block is still alive, and the handle is not told. It keeps its
        // old entry pointer until the next use.
        old.Unregister();
    } // the old block is freed here: the handle must not read it
    // Same writer, so the same name and table id, and the allocator may even reuse the old
    // address. Neither can tell the handle that its entry has gone.
    Table fresh(writer);
    ASSERT_EQ(fresh.Register(), CSIS_OK);
    int argument = 0;
    EXPECT_EQ(CsisCall(&handle, &argument), CSIS_ERR_STALE);
    // The failed call also clears the entry pointer, so the old address can't be used again.
    EXPECT_EQ(handle.Entry, nullptr);
    EXPECT_EQ(handle.State, CSIS_ERR_STALE);
    ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
    // The function is stored under a generic pointer type and has to be cast. The context 3 is
    // what CountCall adds to the argument, so one run turns 0 into 3.
    CsisCallback node{nullptr, nullptr, (void (*)())CountCall, 3};
    ASSERT_EQ(CsisAttach(&handle, &node), CSIS_OK);
    EXPECT_EQ(CsisCall(&handle, &argument), CSIS_OK);
    EXPECT_EQ(argument, 3);
}

TEST_F(CsisTest, TheGenerationWrapsFrom32767ToOne)
{
    // The counter carries on from whatever earlier tests registered in the same process, so its
    // present value has to be read from a probe entry first.
    InterfaceTableWriter probe(1);
    probe.AddFunction("Probe");
    Table probeTable(probe);
    ASSERT_EQ(probeTable.Register(), CSIS_OK);
    CsisHandle handle;
    CsisNameKey key = Key("Probe", 1);
    ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
    // The upper 16 bits of a resolved handle's state hold the generation of the entry.
    const int current = handle.State >> 16;
    ASSERT_GE(current, 1);

    // Bring the counter to 32767 with the last entry of a filler table.
    const int filler = 32767 - current;
    InterfaceTableWriter fill(2);
    // Only the last entry needs a name of its own, since it is the one looked up.
    for (int i = 0; i < filler; i++)
        fill.AddFunction(i == filler - 1 ? "Last" : "F");
    Table fillTable(fill);
    InterfaceTableWriter after(3);
    after.AddFunction("After");
    Table afterTable(after);
    // When the probe itself already has 32767 there is nothing to fill. The empty table stays
    // unregistered and its destructor leaves the registry alone.
    if (filler > 0)
    {
        ASSERT_EQ(fillTable.Register(), CSIS_OK);
        key = Key("Last", 2);
        ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
        EXPECT_EQ(handle.State >> 16, 32767);
    }
    ASSERT_EQ(afterTable.Register(), CSIS_OK);
    key = Key("After", 3);
    ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
    // The generation after 32767 is 1, so 0 is skipped.
    EXPECT_EQ(handle.State >> 16, 1);
    // A generation of at most 32767 leaves the top bit of the state clear, so a resolved state
    // isn't negative.
    EXPECT_GE(handle.State, 0);
}

TEST_F(CsisTest, CallsRunEveryImplementationNewestFirstAndAnswerWhenNoneIsAttached)
{
    CsisHandle handle = One(FUNCTION, "Start", 9);
    int argument = 0;
    EXPECT_EQ(CsisCallLocked(&handle, &argument), CSIS_ERR_NO_CALLBACK);
    CsisCallback one{nullptr, nullptr, (void (*)())CountCall, 1};
    CsisCallback ten{nullptr, nullptr, (void (*)())CountCall, 10};
    ASSERT_EQ(CsisAttachLocked(&handle, &one), CSIS_OK);
    ASSERT_EQ(CsisAttachLocked(&handle, &ten), CSIS_OK);
    // The sum below can't show the order of the calls, so the order is checked here: the node
    // attached last is at the head of the list.
    EXPECT_EQ(handle.Entry->Callbacks, &ten);
    EXPECT_EQ(CsisCallLocked(&handle, &argument), CSIS_OK);
    EXPECT_EQ(argument, 11);
    // The entry points at the nodes themselves, which live on this stack, while the table lives on
    // in the fixture. Both are detached before they go out of scope.
    ASSERT_EQ(CsisDetachLocked(&handle, &ten), CSIS_OK);
    ASSERT_EQ(CsisDetachLocked(&handle, &one), CSIS_OK);
    EXPECT_EQ(CsisCallLocked(&handle, &argument), CSIS_ERR_NO_CALLBACK);
}

std::vector<int32_t> sWatched;
void Watch(int32_t *value, uintptr_t) { sWatched.push_back(*value); }

TEST_F(CsisTest, AnUnchangedValueCallsNoWatcherAndANewWatcherHearsAtOnce)
{
    CsisHandle handle = One(VARIABLE, "Volume", 4, 70);
    sWatched.clear();
    CsisCallback watcher{nullptr, nullptr, (void (*)())Watch, 0};
    ASSERT_EQ(CsisWatchVariable(&handle, &watcher), CSIS_OK);
    // Attaching alone delivers the current value, before anything is set.
    EXPECT_EQ(sWatched, std::vector<int32_t>({70}));
    int32_t same = 70, other = 40;
    EXPECT_EQ(CsisSetVariable(&handle, &same), CSIS_OK);
    EXPECT_EQ(sWatched.size(), 1u);
    EXPECT_EQ(CsisSetVariable(&handle, &other), CSIS_OK);
    EXPECT_EQ(sWatched, std::vector<int32_t>({70, 40}));
    ASSERT_EQ(CsisUnwatchVariable(&handle, &watcher), CSIS_OK);
    int32_t third = 5;
    // The value does change from 40 to 5, so only the removal of the watcher explains why nothing
    // is recorded.
    CsisSetVariable(&handle, &third);
    EXPECT_EQ(sWatched.size(), 2u);
}

// A constructor that attaches a message callback to every instance made.
CsisCallback sMessageNode;
std::vector<int> sMessages;
void OnMessage(void *argument, uintptr_t) { sMessages.push_back(*(int *)argument); }
void Construct(CsisInstance *instance, void *, uintptr_t)
{
    sMessageNode = CsisCallback{nullptr, nullptr, (void (*)())OnMessage, 0};
    CsisAddMessageCallbackLocked(instance, &sMessageNode);
}

int sReleases;
void OnRelease(CsisInstance *, uintptr_t) { sReleases++; }

TEST_F(CsisTest, AnInstanceWithAMessageCallbackOutlivesItsCreatorsRelease)
{
    CsisHandle handle = One(CLASS, "FX_SKID", 21317);
    CsisCallback constructor{nullptr, nullptr, (void (*)())Construct, 0};
    ASSERT_EQ(CsisAttachLocked(&handle, &constructor), CSIS_OK);

    sMessages.clear();
    int parameters = 5;
    CsisInstance *instance = nullptr;
    // The constructor runs before the parameters are posted, so the callback it attaches already
    // receives the 5.
    ASSERT_EQ(CsisCreateLocked(&handle, &parameters, &instance), CSIS_OK);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(sMessages, std::vector<int>({5})); // the creation posts the parameters
    int32_t count = 0;
    CsisGetRefCount(instance, &count);
    // One reference belongs to the creator and one to the message callback attached in Construct.
    EXPECT_EQ(count, 2);
    parameters = 6;
    CsisPostLocked(instance, &parameters);
    EXPECT_EQ(sMessages, std::vector<int>({5, 6}));

    EXPECT_EQ(CsisReleaseLocked(instance), CSIS_OK);
    EXPECT_EQ(Memory.Frees, 0);
    CsisGetRefCount(instance, &count);
    EXPECT_EQ(count, 1);
    // Removing the callback gives up its reference, the last one, so the count goes from 1 to 0
    // and the memory is freed here.
    EXPECT_EQ(CsisRemoveMessageCallback(instance, &sMessageNode), CSIS_OK);
    EXPECT_EQ(Memory.Allocations, 1);
    EXPECT_EQ(Memory.Frees, 1);
}

TEST_F(CsisTest, ReleaseCallbacksRunOnEveryRelease)
{
    CsisHandle handle = One(CLASS, "ENV_STATIC", 8);
    CsisInstance *instance = nullptr;
    ASSERT_EQ(CsisCreate(&handle, nullptr, &instance), CSIS_OK);
    CsisCallback release{nullptr, nullptr, (void (*)())OnRelease, 0};
    CsisAddReleaseCallback(instance, &release); // count 2
    sReleases = 0;
    CsisRelease(instance); // the creator's: count 1, the callback ran
    EXPECT_EQ(sReleases, 1);
    EXPECT_EQ(Memory.Frees, 0);
    CsisRelease(instance); // the callback holder's: count 0
    EXPECT_EQ(sReleases, 2);
    EXPECT_EQ(Memory.Frees, 1);
}

TEST_F(CsisTest, CreatingWithoutAllocatorOrMemoryFails)
{
    CsisHandle handle = One(CLASS, "CAR", 8);
    // Starts as a non-null pointer that is not dereferenced, so the null seen after the failed
    // creation must have been written by CsisCreate.
    CsisInstance *instance = (CsisInstance *)&handle;
    CsisSetAllocator(nullptr);
    Allocator *none = nullptr;
    EXPECT_EQ(CsisGetAllocator(&none), CSIS_ERR_NO_ENTRY);
    EXPECT_EQ(CsisCreate(&handle, nullptr, &instance), CSIS_ERR_NO_ENTRY);
    EXPECT_EQ(instance, nullptr);
    struct Empty : Allocator
    {
        void *Alloc(int, const AllocatorParam *) override { return nullptr; }
        void Free(void *, int) override {}
    } empty;
    // An allocator that is present but returns null gives a different error from having no
    // allocator at all.
    CsisSetAllocator(&empty);
    EXPECT_EQ(CsisCreate(&handle, nullptr, &instance), CSIS_ERR_NO_MEMORY);
    EXPECT_EQ(instance, nullptr);
}

TEST_F(CsisTest, MalformedTablesAreRefusedAndRegisterNothing)
{
    InterfaceTableWriter writer(12);
    writer.AddFunction("Alpha");
    writer.AddClass("Beta");
    writer.AddVariable("Gamma", 3);
    const std::vector<uint8_t> good = writer.Build().Bytes();
    // The offsets below follow from the layout: a 12-byte function entry, a 12-byte class entry,
    // then the variable. The name offset is at byte 4 of the first two and at byte 8 of the
    // variable entry.
    const size_t entries = CSIS_TABLE_HEADER_SIZE;
    struct Case
    {
        const char *What;
        size_t Offset; // the field changed (or the new size when Size is set)
        uint32_t Value;
        // The number of bytes to overwrite. It is 0 where the block is only resized, and -1
        // selects the cut through the last name.
        int Width;
        bool Size;
    } cases[] = {
        {"shorter than the header", 0x20, 0, 0, true},
        {"entries past the end", entries + 12 + 12 + 8, 0, 0, true},
        {"function count past the end", CSIS_TABLE_FUNCTION_COUNT, 0xFFFF, 2, false},
        {"variable count past the end", CSIS_TABLE_VARIABLE_COUNT, 500, 2, false},
        {"name offset past the end", entries + 4, 0x7FFFFFF0, 4, false},
        {"name offset at the end", entries + 12 + 4, (uint32_t)good.size(), 4, false},
        {"variable name offset past the end", entries + 24 + 8, 0xFFFFFFFF, 4, false},
        {"unterminated last name", 0, 0, -1, true},
    };
    // Alerts are switched off while tables are refused on purpose, and switched on again at the
    // end.
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    for (const Case &k : cases)
    {
        // Each case starts from an intact copy, so a refusal comes from that one change alone.
        std::vector<uint8_t> bytes = good;
        if (k.Width == -1)
        {
            // Cut the block just inside the last name.
            bytes.resize(good.size() - 4);
            // Zeros at the cut are removed as well, as one of them could still end the name. The
            // block then stops on a non-zero byte.
            while (bytes.back() == 0)
                bytes.pop_back();
        }
        else if (k.Size)
        {
            bytes.resize(k.Offset);
        }
        else
        {
            // Writes the value lowest byte first: 500 is 0x01F4, so with a width of 2 the bytes
            // are F4, then 01.
            for (int i = 0; i < k.Width; i++)
                bytes[k.Offset + (size_t)i] = (uint8_t)(k.Value >> (8 * i));
        }
        EXPECT_EQ(CsisRegisterTable(bytes.data(), bytes.size()), CSIS_ERR_BAD_TABLE) << k.What;
        CsisHandle handle;
        CsisInitHandle(&handle);
        const CsisNameKey key = Key("Alpha", 12);
        // Alpha is the first entry and is itself intact in several cases, such as the bad variable
        // count. Not finding it shows that a refused table isn't registered in part.
        EXPECT_EQ(CsisFindFunction(&handle, &key), CSIS_ERR_NOT_FOUND) << k.What;
        EXPECT_EQ(CsisUnregisterTable(bytes.data()), CSIS_ERR_NOT_FOUND) << k.What;
    }
    EXPECT_EQ(CsisRegisterTable(nullptr, 100), CSIS_ERR_BAD_TABLE);
    // The same block twice: the second registration is refused.
    std::vector<uint8_t> bytes = good;
    EXPECT_EQ(CsisRegisterTable(bytes.data(), bytes.size()), CSIS_OK);
    EXPECT_EQ(CsisRegisterTable(bytes.data(), bytes.size()), CSIS_ERR_BAD_TABLE);
    // Succeeds because the refused second attempt left the first registration in place.
    EXPECT_EQ(CsisUnregisterTable(bytes.data()), CSIS_OK);
    SysSetPrintChannel(PRINT_CH_ALERT, true);
}

} // namespace
