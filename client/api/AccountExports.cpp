// Exports of account profiles and of the title's additional content, in the four forms.
#include "client/api/Norvask.h"

#include <vector>

#include "client/core/AccountDataRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/PlainTitles.h"
#include "client/core/StructRelease.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// The profile through the client; false (and out untouched) without a client or on failure.
bool FetchProfile(uint32_t accountID, AccountDataRecord& record)
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->GetAccountProfile(static_cast<int32_t>(accountID), record) == 0;
}

// Fills a block from BlockRegistry that the caller receives through out. The profile is fetched
// before anything is allocated, so a failed fetch has nothing to give back and leaves *out as it
// was; a failed allocation sets *out to null.
template <class Ex>
int32_t ProfileEx(uint32_t accountID, Ex** out)
{
    if (!out)
        return 0;
    AccountDataRecord record;
    if (!FetchProfile(accountID, record))
        return 0;
    auto* data = static_cast<Ex*>(BlockRegistry::Allocate(sizeof(Ex)));
    *out = data;
    if (!data)
        return 0;
    // Both sizes, the structure's own and that of the nested CurrentTitle, are set before ToEx is
    // handed the pointer.
    data->Size = sizeof(Ex);
    data->CurrentTitle.Size = sizeof(data->CurrentTitle);
    record.ToEx(data);
    return 1;
}

// The plain forms have no direct conversion from the record: it is first written to a wide
// extended structure on the stack and then converted to Plain. The name in what is passed on to
// ReleaseContents.
template <class Plain>
int32_t ProfilePlain(uint32_t accountID, Plain** out, const char* what)
{
    if (!out)
        return 0;
    AccountDataRecord record;
    if (!FetchProfile(accountID, record))
        return 0;
    auto* data = static_cast<Plain*>(BlockRegistry::Allocate(sizeof(Plain)));
    *out = data;
    if (!data)
        return 0;
    _QPL_AccountDataExW wide{};
    wide.Size = sizeof wide;
    wide.CurrentTitle.Size = sizeof wide.CurrentTitle;
    record.ToEx(&wide);
    PlainFromExW(wide, *data);
    // This must follow the conversion, which still reads wide's texts. The structure itself is on
    // the stack, so just its contents are released.
    ReleaseContents(kAccountDataExW, &wide, sizeof wide, what);
    return 1;
}

// The content list through the client; on failure *array and *count become null and 0 and the
// answer is false.
template <class T>
bool FetchContent(T** array, uint32_t* count, std::vector<AdditionalContentRecord>& records)
{
    QPL_CLIENT* client = GetQPLClient();
    // On success the outputs are not touched here; BeginListResult and the caller set them
    // afterwards.
    if (client && client->GetAdditionalContent(records) == 0)
        return true;
    *array = nullptr;
    *count = 0;
    return false;
}

// Writes each record straight into the caller's list. The desc must describe Ex, since the list
// comes back as void* and the cast below cannot notice a mismatch.
template <class Ex>
int32_t ContentEx(Ex** array, uint32_t* count, const StructDesc& desc)
{
    if (!array || !count)
        return 0;
    std::vector<AdditionalContentRecord> records;
    if (!FetchContent(array, count, records))
        return 0;
    void* list = nullptr;
    if (!BeginListResult(desc, records.size(), &list, count))
        return 0;
    *array = static_cast<Ex*>(list);
    // The bound is the count set by BeginListResult, which also indexes records, so it must not
    // exceed records.size().
    for (size_t i = 0; i < *count; ++i)
        records[i].ToEx(&(*array)[i]);
    return 1;
}

// As ContentEx, but each record passes through a wide structure before it reaches its plain
// element.
template <class Plain>
int32_t ContentPlain(Plain** array, uint32_t* count, const StructDesc& desc, const char* what)
{
    if (!array || !count)
        return 0;
    std::vector<AdditionalContentRecord> records;
    if (!FetchContent(array, count, records))
        return 0;
    void* list = nullptr;
    if (!BeginListResult(desc, records.size(), &list, count))
        return 0;
    *array = static_cast<Plain*>(list);
    for (size_t i = 0; i < *count; ++i) {
        // A new zeroed structure for each element, released at the end of the same pass, so just
        // one set of temporary texts exists at a time however long the list is.
        _QPL_AdditionalContentExW wide{};
        wide.Size = sizeof wide;
        records[i].ToEx(&wide);
        OutputFromExW(kAdditionalContentExW, &wide, desc, &(*array)[i]);
        ReleaseContents(kAdditionalContentExW, &wide, sizeof wide, what);
    }
    return 1;
}

} // namespace

// The type of out selects the template instance, so the A and W forms differ here in nothing but
// the name they pass.
QPL_API int32_t QPLGetAccountProfileA(uint32_t accountID, _QPL_AccountDataA** out)
{
    return ProfilePlain(accountID, out, "QPLGetAccountProfileA");
}
QPL_API int32_t QPLGetAccountProfileW(uint32_t accountID, _QPL_AccountDataW** out)
{
    return ProfilePlain(accountID, out, "QPLGetAccountProfileW");
}
// The extended forms are written directly, with no temporary structure to release, so they pass no
// name.
QPL_API int32_t QPLGetAccountProfileExA(uint32_t accountID, _QPL_AccountDataExA** out)
{
    return ProfileEx(accountID, out);
}
QPL_API int32_t QPLGetAccountProfileExW(uint32_t accountID, _QPL_AccountDataExW** out)
{
    return ProfileEx(accountID, out);
}

// The descriptor and the array type must be changed together: the compiler checks the type but not
// that the descriptor belongs to it.
QPL_API int32_t QPLGetAdditionalContentA(_QPL_AdditionalContentA** array, uint32_t* count)
{
    return ContentPlain(array, count, kAdditionalContentA, "QPLGetAdditionalContentA");
}
QPL_API int32_t QPLGetAdditionalContentW(_QPL_AdditionalContentW** array, uint32_t* count)
{
    return ContentPlain(array, count, kAdditionalContentW, "QPLGetAdditionalContentW");
}
QPL_API int32_t QPLGetAdditionalContentExA(_QPL_AdditionalContentExA** array, uint32_t* count)
{
    return ContentEx(array, count, kAdditionalContentExA);
}
QPL_API int32_t QPLGetAdditionalContentExW(_QPL_AdditionalContentExW** array, uint32_t* count)
{
    return ContentEx(array, count, kAdditionalContentExW);
}
