// The exports of the application data, the version comparisons, the installed and latest
// versions and the update checks.
#include <cstring>

#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"
#include "client/api/OverlayBinding.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructDesc.h"
#include "client/core/StructureInput.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/DebugLog.h"

namespace {

// The structure's fields point to const text while StoreText fills a pointer to writable text,
// hence the local one. A pointer the field held before is overwritten without being released, so
// the caller must not leave an owned text there.
template <class C>
void PutText(const C*& field, const std::u16string& text)
{
    C* block = nullptr;
    reply::StoreText(block, text);
    field = block;
}

template <class S>
void PutTextIfFits(const reply::ExFields<S>& fields, const auto*& field, const std::u16string& text)
{
    // The check comes before the text is made: a block for a field beyond the caller's Size could
    // be stored nowhere and would be lost.
    if (fields.Fits(field))
        PutText(field, text);
}

// The settings into an extended application-data structure, as far as its Size reaches; the
// service URL, Demo, CrashReporter and the reserved words stay as the caller left them.
template <class S>
void WriteAppDataEx(const QPLClientSettings& a, S* out)
{
    // Takes the limit from out's Size, so that must be set before this function is called.
    const reply::ExFields<S> f(out);
    PutTextIfFits(f, out->ApplicationName, a.ApplicationName);
    PutTextIfFits(f, out->ClientName, a.ClientName);
    PutTextIfFits(f, out->Version, a.Version);
    PutTextIfFits(f, out->ApplicationFolder, a.ApplicationFolder);
    PutTextIfFits(f, out->DataFolder, a.DataFolder);
    PutTextIfFits(f, out->Company, a.Company);
    f.Set(out->TitleID, a.TitleID);
    f.Set(out->AlternateID1, a.AlternateID1());
    f.Set(out->AlternateID2, a.AlternateID2());
    f.Set(out->OutputDebugXML, a.OutputDebugXML);
    f.Set(out->AutoLogin, a.AutoLogin);
    f.Set(out->TestServer, a.TestServer);
    // One template serves structures with and without the NAT and game server settings. NATServer
    // stands for the whole group, so a structure that has it must have all the fields in this
    // block; for one without it the block is not compiled.
    if constexpr (requires { out->NATServer; }) {
        f.Set(out->UseNATFacilitator, a.UseNATFacilitator);
        PutTextIfFits(f, out->NATServer, a.NATServer);
        f.Set(out->NATServerPort, a.NATServerPort);
        f.Set(out->MinFacilitatorConnections, a.MinFacilitatorConnections);
        f.Set(out->GameServerMode, a.GameServerMode);
        f.Set(out->AutoCreateDefaultPlayer, a.AutoCreateDefaultPlayer);
        f.Set(out->CheckGameVersions, a.CheckGameVersions);
        f.Set(out->AllowAIPlayers, a.AllowAIPlayers);
    }
    f.Set(out->GetApplicationInfoAtStart, a.GetApplicationInfoAtStart);
    f.Set(out->BuildNumber, a.BuildNumber);
}

// A plain form: cleared, then filled from a full form made inside the library.
template <class S>
int32_t WritePlainAppData(const StructDesc& desc, S* out)
{
    if (!out)
        return 0;
    // Cleared before the client is looked up, so a call without a client answers 0 but still
    // leaves a zeroed structure.
    std::memset(out, 0, sizeof(*out));
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    _QPL_AppDataExW full;
    std::memset(&full, 0, sizeof(full));
    // WriteAppDataEx goes by this Size; with the 0 left by memset no field would count as fitting.
    full.Size = sizeof(full);
    WriteAppDataEx(client->AppData(), &full);
    ConvertStructureByName(kAppDataExW, &full, desc, out);
    // The conversion has given out texts of its own, so those of the temporary form are released
    // here, after their last use.
    ReleaseInputCopy(kAppDataExW, &full);
    // The conversion gives every text a block; the service URL is not the settings' to give.
    if (out->ServiceURL) {
        // The character size chooses the matching free function at compile time. The pointer is
        // set to null afterwards, so the caller cannot free the same block again.
        if constexpr (sizeof(*out->ServiceURL) == 1)
            QPLFreeStringA(const_cast<char*>(reinterpret_cast<const char*>(out->ServiceURL)));
        else
            QPLFreeStringW(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(out->ServiceURL)));
        out->ServiceURL = nullptr;
    }
    return 1;
}

// The structure is not cleared here, unlike in the plain forms: Size must come filled in from the
// caller, and fields beyond it, or not covered by the settings, keep their content.
template <class S>
int32_t WriteExAppData(S* out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    WriteAppDataEx(client->AppData(), out);
    return 1;
}

// --- Exported comparisons ------------------------------------------------------------------

template <class C>
int CompareUnits(C a, C b)
{
    using Unit = std::conditional_t<sizeof(C) == 1, signed char, char16_t>;
    // Narrow characters are compared as signed whatever the compiler's plain char is. The unit
    // 0xE9 counts as -23 and sorts before 'a' (97) in the narrow form, but as 233 and after it in
    // the wide one.
    const Unit x = static_cast<Unit>(a), y = static_cast<Unit>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Letters and Suffix as one text of at most six units, up to its first zero.
template <class V>
auto LettersText(const V& v)
{
    using C = std::remove_cv_t<std::remove_reference_t<decltype(v.Letters[0])>>;
    std::basic_string<C> out;
    // A zero here ends the whole text, so Suffix is reached only when Letters is full. Letters
    // 'r','c' with Suffix "2" give "rc2"; Letters 'b',0 give "b" whatever Suffix holds.
    for (C c : v.Letters) {
        if (!c)
            return out;
        out += c;
    }
    for (C c : v.Suffix) {
        if (!c)
            return out;
        out += c;
    }
    return out;
}

// Compares part by part, and the first part that differs decides: Major, Minor, the letters, then
// Revision. 1.2 is less than 1.10 because 2 < 10 as numbers, and no later part is looked at. A
// null on either side gives 0, which therefore does not mean "greater or equal".
template <class V>
int32_t IsLess(const V* a, const V* b, uint32_t ignoreRevision)
{
    if (!a || !b)
        return 0;
    if (a->Major != b->Major)
        return a->Major < b->Major ? 1 : 0;
    if (a->Minor != b->Minor)
        return a->Minor < b->Minor ? 1 : 0;
    if (LettersText(*a) != LettersText(*b)) {
        if (a->Letters[0] != b->Letters[0])
            return CompareUnits(a->Letters[0], b->Letters[0]) < 0 ? 1 : 0;
        return CompareUnits(a->Letters[1], b->Letters[1]) < 0 ? 1 : 0;
    }
    // Up to here the versions are the same, so without the revision neither is less.
    if (ignoreRevision)
        return 0;
    return a->Revision < b->Revision ? 1 : 0;
}

// Nulls are never equal, not even to each other. With ignoreRevision set, two versions that differ
// only in Revision count as equal.
template <class V>
int32_t AreEqual(const V* a, const V* b, uint32_t ignoreRevision)
{
    if (!a || !b)
        return 0;
    const bool equal = a->Major == b->Major && a->Minor == b->Minor && a->Letters[0] == b->Letters[0] &&
                       a->Letters[1] == b->Letters[1] && (ignoreRevision || a->Revision == b->Revision);
    return equal ? 1 : 0;
}

// --- Version getters -----------------------------------------------------------------------

// A version record into the caller's structure of any form (Text a new library block).
void WriteVersion(const AppVersionRecord& record, const StructDesc& to, void* out)
{
    // The record is first written to a wide extended structure, the one form it converts to here,
    // and the caller's form is made from that.
    _QPL_AppVersionExW wide;
    std::memset(&wide, 0, sizeof(wide));
    wide.Size = sizeof(wide);
    record.ToAppVersionExW(wide);
    // The descriptor is recognized by its address, so callers must pass kAppVersionExW itself and
    // not a copy of it.
    if (&to == &kAppVersionExW) {
        auto* target = static_cast<_QPL_AppVersionExW*>(out);
        // The assignment copies the whole structure, Size included, so the caller's Size is saved
        // and put back. The text pointer goes along with it, which is why this branch must not
        // release wide: out now owns that block.
        const uint32_t size = target->Size;
        *target = wide;
        target->Size = size;
        return;
    }
    OutputFromExW(kAppVersionExW, &wide, to, out);
    // Here out has received texts of its own, so the temporary ones are released.
    ReleaseInputCopy(kAppVersionExW, &wide);
}

// With a client but a null out the answer is still 1, so a caller can ask without wanting the
// version. The descriptor must match the structure behind out, which arrives as void*.
int32_t GetLatest(const StructDesc& to, void* out, uint32_t serverFlag, uint32_t productionFlag)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    if (out)
        WriteVersion(client->AppData().Versions[serverFlag ? 0 : 1][productionFlag ? 0 : 1], to, out);
    return 1;
}

// Follows the rules of GetLatest: 0 without a client, and 1 with nothing written when out is null.
int32_t GetInstalled(const StructDesc& to, void* out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    if (out)
        WriteVersion(client->AppData().InstalledVersionRecord, to, out);
    return 1;
}

// A null version is passed on to the record's conversion, so the exports can use it for a caller
// that gave none. Turning off ReadInstalledVersionFromRegistry belongs to the same step as storing
// the version.
int32_t SetInstalled(const _QPL_AppVersionExW* version)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    AppVersionRecord record;
    record.FromAppVersionExW(version);
    client->SetInstalledVersion(record, false);
    client->AppData().ReadInstalledVersionFromRegistry = 0;
    return 1;
}

void ShowUpdateDialog()
{
    // The function is looked up by name on each call and may be absent; then nothing is shown. The
    // exports do not learn of it and still answer 1, since the update was found either way.
    if (auto* show = reinterpret_cast<int32_t (*)()>(FindOverlayFunction("QPLOverlayShowUpdateDialogNonBlocking")))
        show();
}

// Steps 1 to 4 of the update exports; the version the check named in *latest.
int32_t UpdateAvailable(uint32_t ignoreRevision, uint32_t refresh, const AppVersionRecord** latest)
{
    // This name is logged for all the update exports, so it does not tell which of them was
    // called.
    DebugMessage("QPLIsAppUpdateRequired");
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    const AppVersionRecord* named = nullptr;
    // On 0 *latest is not written, so callers set their pointer to null first.
    if (!client->CheckForAppUpdate(ignoreRevision != 0, refresh != 0, &named))
        return 0;
    // The caller gets a pointer to a record it did not create, to read and not to free.
    if (latest)
        *latest = named;
    return 1;
}

} // namespace

// The plain forms are cleared by the call and need no preparation.
QPL_API int32_t QPLGetAppDataA(_QPL_AppDataA* data) { return WritePlainAppData(kAppDataA, data); }
QPL_API int32_t QPLGetAppDataW(_QPL_AppDataW* data) { return WritePlainAppData(kAppDataW, data); }
// The extended and basic forms require the caller to set Size first, because the fields are
// written only as far as it reaches.
QPL_API int32_t QPLGetAppDataExA(_QPL_AppDataExA* data) { return WriteExAppData(data); }
QPL_API int32_t QPLGetAppDataExW(_QPL_AppDataExW* data) { return WriteExAppData(data); }
QPL_API int32_t QPLGetBasicAppDataExA(_QPL_BasicAppDataExA* data) { return WriteExAppData(data); }
QPL_API int32_t QPLGetBasicAppDataExW(_QPL_BasicAppDataExW* data) { return WriteExAppData(data); }

// The structure type selects the template instance, so the four forms follow the same rules and
// differ only in fields and character type.
QPL_API int32_t AreAppVersionsEqualA(const _QPL_AppVersionA* a, const _QPL_AppVersionA* b, uint32_t ignoreRevision)
{
    return AreEqual(a, b, ignoreRevision);
}
QPL_API int32_t AreAppVersionsEqualW(const _QPL_AppVersionW* a, const _QPL_AppVersionW* b, uint32_t ignoreRevision)
{
    return AreEqual(a, b, ignoreRevision);
}
QPL_API int32_t AreAppVersionsEqualExA(const _QPL_AppVersionExA* a, const _QPL_AppVersionExA* b, uint32_t ignoreRevision)
{
    return AreEqual(a, b, ignoreRevision);
}
QPL_API int32_t AreAppVersionsEqualExW(const _QPL_AppVersionExW* a, const _QPL_AppVersionExW* b, uint32_t ignoreRevision)
{
    return AreEqual(a, b, ignoreRevision);
}
// Strictly less: equal versions give 0 in both directions, so swapping the arguments is the way to
// ask for "greater".
QPL_API int32_t IsAppVersionLessA(const _QPL_AppVersionA* a, const _QPL_AppVersionA* b, uint32_t ignoreRevision)
{
    return IsLess(a, b, ignoreRevision);
}
QPL_API int32_t IsAppVersionLessW(const _QPL_AppVersionW* a, const _QPL_AppVersionW* b, uint32_t ignoreRevision)
{
    return IsLess(a, b, ignoreRevision);
}
QPL_API int32_t IsAppVersionLessExA(const _QPL_AppVersionExA* a, const _QPL_AppVersionExA* b, uint32_t ignoreRevision)
{
    return IsLess(a, b, ignoreRevision);
}
QPL_API int32_t IsAppVersionLessExW(const _QPL_AppVersionExW* a, const _QPL_AppVersionExW* b, uint32_t ignoreRevision)
{
    return IsLess(a, b, ignoreRevision);
}

// The descriptor is the sole thing that tells GetLatest the form of out, so it must be changed
// along with the parameter type.
QPL_API int32_t QPLGetLatestAppVersionA(_QPL_AppVersionA* out, uint32_t serverFlag, uint32_t productionFlag)
{
    return GetLatest(kAppVersionA, out, serverFlag, productionFlag);
}
QPL_API int32_t QPLGetLatestAppVersionW(_QPL_AppVersionW* out, uint32_t serverFlag, uint32_t productionFlag)
{
    return GetLatest(kAppVersionW, out, serverFlag, productionFlag);
}
QPL_API int32_t QPLGetLatestAppVersionExA(_QPL_AppVersionExA* out, uint32_t serverFlag, uint32_t productionFlag)
{
    return GetLatest(kAppVersionExA, out, serverFlag, productionFlag);
}
QPL_API int32_t QPLGetLatestAppVersionExW(_QPL_AppVersionExW* out, uint32_t serverFlag, uint32_t productionFlag)
{
    return GetLatest(kAppVersionExW, out, serverFlag, productionFlag);
}
// As with the latest version, descriptor and structure type must agree, since out is passed on as
// void*.
QPL_API int32_t QPLGetInstalledAppVersionA(_QPL_AppVersionA* out) { return GetInstalled(kAppVersionA, out); }
QPL_API int32_t QPLGetInstalledAppVersionW(_QPL_AppVersionW* out) { return GetInstalled(kAppVersionW, out); }
QPL_API int32_t QPLGetInstalledAppVersionExA(_QPL_AppVersionExA* out) { return GetInstalled(kAppVersionExA, out); }
QPL_API int32_t QPLGetInstalledAppVersionExW(_QPL_AppVersionExW* out) { return GetInstalled(kAppVersionExW, out); }

QPL_API int32_t QPLSetInstalledAppVersionExW(const _QPL_AppVersionExW* version)
{
    // Checked before the copy is made, so a call without a client does no conversion.
    if (!GetQPLClient())
        return 0;
    if (!version)
        return SetInstalled(nullptr);
    _QPL_AppVersionExW copy;
    std::memset(&copy, 0, sizeof(copy));
    // The caller's structure is brought into a zeroed one, so whatever the caller's form does not
    // supply stays 0 or null.
    FillExWFromCaller(kAppVersionExW, version, kAppVersionExW, &copy);
    const int32_t result = SetInstalled(&copy);
    // Released only after SetInstalled, which reads the version out of this copy.
    ReleaseInputCopy(kAppVersionExW, &copy);
    return result;
}

QPL_API int32_t QPLSetInstalledAppVersionExA(const _QPL_AppVersionExA* version)
{
    if (!GetQPLClient())
        return 0;
    if (!version)
        return SetInstalled(nullptr);
    _QPL_AppVersionExW copy;
    std::memset(&copy, 0, sizeof(copy));
    // The narrow form needs a real conversion to wide text; from here on the steps are those of
    // the wide export.
    InputToExW(kAppVersionExA, version, kAppVersionExW, &copy);
    const int32_t result = SetInstalled(&copy);
    ReleaseInputCopy(kAppVersionExW, &copy);
    return result;
}

QPL_API int32_t QPLCheckForAppUpdateExW(uint32_t ignoreRevision, uint32_t refresh, uint32_t showDialog,
                                        _QPL_AppVersionExW** latest)
{
    const AppVersionRecord* named = nullptr;
    // Without an update *latest is left untouched, so a caller should set it to null before the
    // call.
    if (!UpdateAvailable(ignoreRevision, refresh, &named))
        return 0;
    DebugMessage("Found update on Tidewell.");
    if (latest) {
        *latest = reply::NewExArray<_QPL_AppVersionExW>(1, false);
        // The answer stays 1 even when no block could be made, because an update does exist;
        // *latest is null then, and the caller must check it. WriteVersion keeps the Size already
        // in the block for this form.
        if (*latest)
            WriteVersion(*named, kAppVersionExW, *latest);
    }
    // Independent of latest: a caller may ask for the dialog, the version, both or neither.
    if (showDialog)
        ShowUpdateDialog();
    return 1;
}

QPL_API int32_t QPLCheckForAppUpdateExA(uint32_t ignoreRevision, uint32_t refresh, uint32_t showDialog,
                                        _QPL_AppVersionExA** latest)
{
    const AppVersionRecord* named = nullptr;
    if (!UpdateAvailable(ignoreRevision, refresh, &named))
        return 0;
    DebugMessage("Found update on Tidewell.");
    if (latest) {
        *latest = reply::NewExArray<_QPL_AppVersionExA>(1, false);
        // The narrow structure is filled by conversion, and the wide temporary texts are released
        // inside WriteVersion.
        if (*latest)
            WriteVersion(*named, kAppVersionExA, *latest);
    }
    if (showDialog)
        ShowUpdateDialog();
    return 1;
}

QPL_API int32_t QPLIsAppUpdateRequired(uint32_t ignoreRevision)
{
    // Passes 0 for refresh and takes no version, so this export only answers yes or no.
    if (!UpdateAvailable(ignoreRevision, 0, nullptr))
        return 0;
    DebugMessage("Found update on Tidewell.");
    return 1;
}

QPL_API int32_t QPLIsAppUpdateRequiredDialog(uint32_t ignoreRevision)
{
    if (!UpdateAvailable(ignoreRevision, 0, nullptr))
        return 0;
    // The dialog is requested only once an update is known, and its outcome does not change the
    // answer.
    ShowUpdateDialog();
    DebugMessage("Found update on Tidewell.");
    return 1;
}

QPL_API int32_t QPLGetUpdateDialogResult(void* result)
{
    if (!result)
        return 0;
    // The result pointer goes to the overlay as it is, so its layout is a matter between caller
    // and overlay. Without that function the answer is 0 and *result is not written.
    auto* get = reinterpret_cast<int32_t (*)(void*)>(FindOverlayFunction("QPLOverlayUpdateResult"));
    return get ? get(result) : 0;
}

QPL_API int32_t QPLRequestVersionInfoRefresh()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // The client reports success as 0, which is turned into the exports' 1 here.
    return client->GetApplicationInfo() == 0 ? 1 : 0;
}
