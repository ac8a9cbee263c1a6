// The effect preprocessor: glslang's preprocessor with an include bridge.
#include "platform/d3d9/EffectPreprocessor.h"

#include "platform/d3d9/EffectCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace bxfx {

namespace {

// Expands the macros, conditionals and includes of an effect's text with glslang's HLSL
// preprocessor. preprocessEffect turns the caller's macros into a preamble, then runs glslang
// under a lock with an Includer that answers its include requests. The Includer asks the caller's
// handler when there is one, and otherwise reads from disk through readFileResolved, which falls
// back to a search that ignores letter case. Include text is only lent to glslang, so it must stay
// alive until glslang releases it.
constexpr size_t kMaxIncludeDepth = 32;
constexpr size_t kMaxFileBytes = 64u << 20;

// Ties glslang's process-wide setup and teardown to one object, which preprocessEffect keeps as a
// function static: set up on the first call, torn down at program exit.
struct GlslangProcess {
    GlslangProcess() { glslang::InitializeProcess(); }
    ~GlslangProcess() { glslang::FinalizeProcess(); }
};

std::string normalise(std::string p)
{
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

bool readExact(const std::filesystem::path& p, std::string& bytes)
{
    std::error_code ec;
    // Rejects directories as well as missing files, since some platforms let a stream open a
    // directory.
    if (!std::filesystem::is_regular_file(p, ec))
        return false;
    auto size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxFileBytes)
        return false;
    std::ifstream f(p, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream all;
    // An empty file sets the fail bit of this stream, but not of f; the result is then an empty
    // string and still counts as read.
    all << f.rdbuf();
    bytes = all.str();
    return true;
}

// Keeps the trailing slash so that a name can be appended directly: "fx/water.fx" gives "fx/", and
// "water.fx" gives an empty string.
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Includer : public glslang::TShader::Includer {
public:
    Includer(ID3DXInclude* handler, std::string baseFolder, std::string topName)
        : handler_(handler), base_(std::move(baseFolder)), top_(std::move(topName)) {}

    IncludeResult* includeLocal(const char* name, const char* includer, size_t depth) override
    {
        return open(D3DXINC_LOCAL, name, includer, depth);
    }
    IncludeResult* includeSystem(const char* name, const char* includer, size_t depth) override
    {
        return open(D3DXINC_SYSTEM, name, includer, depth);
    }
    void releaseInclude(IncludeResult* r) override
    {
        if (!r)
            return;
        // Only results made from handler data go back through Close; text read from disk is freed
        // with its Held entry.
        auto it = owned_.find(r);
        if (it != owned_.end()) {
            if (handler_ && it->second.fromHandler)
                handler_->Close(r->headerData);
            owned_.erase(it);
        }
        delete r;
    }
    std::string errors;

private:
    struct Held {
        bool fromHandler = false;
        // Held by pointer so that the characters keep their address when the entry moves into the
        // map; a short string stores them inside the object itself.
        std::unique_ptr<std::string> bytes;
    };

    IncludeResult* open(D3DXINCLUDE_TYPE type, const char* name, const char* includer, size_t depth)
    {
        if (depth > kMaxIncludeDepth) {
            errors += std::string("error: #include nested too deeply at \"") + name + "\"\n";
            return nullptr;
        }
        std::string wanted = normalise(name);
        std::string parentName = includer && *includer ? includer : top_;
        if (handler_) {
            LPCVOID parent = nullptr;
            // Finds the including file's data by the header name given to glslang earlier. The
            // effect file itself is not entered here, so its includes normally get a null parent.
            auto pit = dataByName_.find(parentName);
            if (pit != dataByName_.end())
                parent = pit->second;
            LPCVOID data = nullptr;
            UINT bytes = 0;
            // Null data is accepted only with a length of zero, and is then served as empty text
            // that needs no Close.
            if (FAILED(handler_->Open(type, name, parent, &data, &bytes)) || (!data && bytes > 0)) {
                errors += std::string("error: cannot open include file \"") + name + "\"\n";
                return nullptr;
            }
            static const char empty[1] = {0};
            const char* text = data ? static_cast<const char*>(data) : empty;
            auto* r = new IncludeResult(wanted, text, bytes, nullptr);
            owned_[r].fromHandler = data != nullptr;
            dataByName_[wanted] = data;
            return r;
        }
        // Without a handler: beside the including file, then beside the effect file.
        std::string bytes;
        std::string found;
        // Folder and name are joined without a separator, so a base folder that isn't empty has to
        // end in a slash. A name starting with '/' ignores both folders.
        for (const std::string& folder : {folderOf(parentName), base_}) {
            std::string candidate = wanted.size() && wanted[0] == '/' ? wanted : folder + wanted;
            if (readFileResolved(candidate, bytes)) {
                found = candidate;
                break;
            }
        }
        if (found.empty()) {
            errors += std::string("error: cannot open include file \"") + name + "\"\n";
            return nullptr;
        }
        auto held = std::make_unique<std::string>(std::move(bytes));
        // The result carries the path that was found, so a nested include starts from that file's
        // folder: "b.fxh" inside "fx/lib/a.fxh" is tried as "fx/lib/b.fxh" first.
        auto* r = new IncludeResult(found, held->data(), held->size(), nullptr);
        owned_[r].bytes = std::move(held);
        return r;
    }

    ID3DXInclude* handler_;
    std::string base_;
    std::string top_;
    std::map<IncludeResult*, Held> owned_;
    std::map<std::string, LPCVOID> dataByName_;
};

} // namespace

bool readFileResolved(const std::string& rawPath, std::string& bytes)
{
    std::string path = normalise(rawPath);
    if (path.empty())
        return false;
    if (readExact(path, bytes))
        return true;
    // Walk the components, matching each one without regard to case.
    std::filesystem::path p(path);
    std::filesystem::path at = p.is_absolute() ? std::filesystem::path("/") : std::filesystem::path(".");
    for (const auto& part : p.relative_path()) {
        std::filesystem::path exact = at / part;
        std::error_code ec;
        // An exact match wins for each component, so a directory is listed only where the case
        // differs. "Shaders/Common.fxh" can thus reach "./shaders/common.fxh".
        if (std::filesystem::exists(exact, ec)) {
            at = exact;
            continue;
        }
        std::string want = part.string();
        bool matched = false;
        for (const auto& entry : std::filesystem::directory_iterator(at, ec)) {
            std::string have = entry.path().filename().string();
            if (have.size() != want.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < have.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(have[i])) == std::tolower(static_cast<unsigned char>(want[i]));
            if (same) {
                at = entry.path();
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return readExact(at, bytes);
}

bool preprocessEffect(const std::string& text, const std::string& fileName, const D3DXMACRO* defines,
                      ID3DXInclude* include, const std::string& baseFolder, std::string& out, std::string& errors)
{
    static GlslangProcess process;
    std::string preamble;
    // The array ends at the first entry with a null Name; a null Definition defines the macro as
    // empty.
    for (const D3DXMACRO* m = defines; m && m->Name; ++m)
        preamble += std::string("#define ") + m->Name + " " + (m->Definition ? m->Definition : "") + "\n";
    // Held until return, so the handler's Open and Close also run under this lock.
    std::lock_guard<std::mutex> lock(glslangMutex());
    glslang::TShader shader(EShLangFragment);
    const char* src = text.c_str();
    const char* name = fileName.c_str();
    int length = static_cast<int>(text.size());
    shader.setStringsWithLengthsAndNames(&src, &length, &name, 1);
    // glslang keeps the pointers it is given here and above, so preamble, text and the small
    // arrays must outlive the preprocess call.
    shader.setPreamble(preamble.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    auto messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    Includer includer(include, normalise(baseFolder), normalise(fileName));
    std::string result;
    bool ok = shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, messages, &result, includer);
    // A recorded include error fails the whole run, whatever preprocess returned. Messages are
    // appended to errors, and out is left alone on failure.
    if (!includer.errors.empty()) {
        errors += fileName + ": " + includer.errors;
        ok = false;
    }
    if (!ok) {
        errors += formatCompilerLog(shader.getInfoLog());
        return false;
    }
    out = std::move(result);
    return true;
}

} // namespace bxfx
