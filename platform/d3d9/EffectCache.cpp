// The compiled-shader caches: in memory for the process, on disk between runs.
#include "platform/d3d9/EffectCache.h"

#include "platform/d3d9/EffectLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace bxfx {

namespace {

// Guards g_folder and g_memory. It is not recursive, so a function must let go of it before
// calling another that locks: findCachedShader and storeCachedShader close their first block
// before asking for the folder, and would deadlock otherwise. File access also runs without it.
std::mutex g_mutex;
std::string g_folder;  // empty: the default
// Holds copies keyed by hash. Entries leave only through clearShaderMemoryCache.
std::map<std::string, CompiledShader> g_memory;

// A variable that is unset, empty or relative is passed over, since a relative path would move
// with the working directory. With neither usable the result is empty, which the find and store
// functions take as "no disk cache".
std::string defaultFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/ballotrix/shaders";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.cache/ballotrix/shaders";
    return std::string();
}

// First line of each record. parseShader refuses a file that starts differently, so changing this
// text turns existing files into cache misses.
constexpr const char* kMagic = "BXFXSHADER 1";

} // namespace

void setShaderCacheFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
}

std::string shaderCacheFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder.empty() ? defaultFolder() : g_folder;
}

void clearShaderMemoryCache()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_memory.clear();
}

std::string hashKey(const std::string& key)
{
    // Two FNV-1a passes with different offsets; 128 bits keep accidental collisions out of reach.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : key) {
        a = (a ^ c) * 0x100000001b3ull;
        // The addition wraps within a byte (0xff + 0x5b becomes 0x5a), so the second pass sees
        // different input from the first.
        b = (b ^ static_cast<unsigned char>(c + 0x5b)) * 0x100000001b3ull;
        b ^= b >> 29;
    }
    // 32 hex digits and the terminating zero.
    char out[33];
    std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return out;
}

std::string serializeShader(const CompiledShader& s)
{
    std::ostringstream o;
    o << kMagic << "\n";
    o << "stage " << (s.stage == ShaderStage::Vertex ? 0 : 1) << "\n";
    o << "registers " << s.registerCount << "\n";
    o << "fog " << (s.hasVertexFog ? 1 : 0) << "\n";
    o << "color " << (s.colorOutput.empty() ? "-" : s.colorOutput) << "\n";
    for (const auto& c : s.constants)
        o << "leaf " << c.parameter << " " << c.srcOffset << " " << c.type << " " << c.rows << " " << c.columns << " "
          << c.dstOffset << " " << c.matrixStride << " " << (c.isMatrix ? 1 : 0) << " " << (c.spvRowMajor ? 1 : 0)
          << "\n";
    for (size_t i = 0; i < s.samplers.size(); ++i)
        o << "sampler " << s.samplers[i].first << " " << s.samplers[i].second << " "
          << (i < s.samplerParameters.size() ? s.samplerParameters[i] : 0) << "\n";
    // The byte count lets the text hold newlines without escaping. This entry must stay last,
    // because parseShader returns as soon as it has read it.
    o << "glsl " << s.glsl.size() << "\n" << s.glsl;
    return o.str();
}

// Fills a local record and moves it to out only at the end, so out is untouched when this returns
// false. An unknown tag or a missing glsl entry counts as malformed.
bool parseShader(const std::string& bytes, CompiledShader& out)
{
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return false;
    CompiledShader s;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "stage") {
            int st = -1;
            l >> st;
            if (st != 0 && st != 1)
                return false;
            s.stage = st == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
        } else if (tag == "registers") {
            l >> s.registerCount;
        } else if (tag == "fog") {
            int f = 0;
            l >> f;
            s.hasVertexFog = f != 0;
        } else if (tag == "color") {
            l >> s.colorOutput;
            if (s.colorOutput == "-")
                s.colorOutput.clear();
        } else if (tag == "leaf") {
            ConstantLeaf c;
            int m = 0, r = 0;
            l >> c.parameter >> c.srcOffset >> c.type >> c.rows >> c.columns >> c.dstOffset >> c.matrixStride >> m >> r;
            if (!l || c.rows > 4 || c.columns > 4 || c.matrixStride > 64)
                return false;
            c.isMatrix = m != 0;
            c.spvRowMajor = r != 0;
            s.constants.push_back(c);
        } else if (tag == "sampler") {
            std::string name;
            unsigned reg = 0, param = 0;
            l >> name >> reg >> param;
            if (!l || reg >= 16)
                return false;
            s.samplers.emplace_back(name, reg);
            s.samplerParameters.push_back(param);
        } else if (tag == "glsl") {
            size_t n = 0;
            l >> n;
            // Checked before the resize, so a damaged number cannot ask for a huge allocation.
            if (!l || n > bytes.size())
                return false;
            s.glsl.resize(n);
            in.read(s.glsl.data(), static_cast<std::streamsize>(n));
            if (static_cast<size_t>(in.gcount()) != n)
                return false;
            // Register offsets must stay inside the declared file.
            for (const auto& c : s.constants)
                if (c.dstOffset >= s.registerCount * 16)
                    return false;
            // Reached only if each leaf starts inside the registers: with 4 registers, offset 48
            // passes and 64 is refused.
            out = std::move(s);
            return true;
        } else {
            return false;
        }
    }
    return false;
}

// Tries memory, then disk; a record read from disk is put into memory, so the next lookup skips
// the file.
bool findCachedShader(const std::string& hash, CompiledShader& out)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_memory.find(hash);
        if (it != g_memory.end()) {
            out = it->second;
            return true;
        }
    }
    std::string folder = shaderCacheFolder();
    if (folder.empty())
        return false;
    std::ifstream f(folder + "/" + hash + ".glsl", std::ios::binary);
    if (!f)
        return false;
    std::ostringstream all;
    all << f.rdbuf();
    CompiledShader s;
    if (!parseShader(all.str(), s))
        return false;  // a damaged file is simply compiled again and replaced
    std::lock_guard<std::mutex> lock(g_mutex);
    g_memory[hash] = s;
    out = std::move(s);
    return true;
}

// Memory comes first, so a disk failure still leaves the shader cached for this process. Failures
// are not reported to the caller.
void storeCachedShader(const std::string& hash, const CompiledShader& shader)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_memory[hash] = shader;
    }
    std::string folder = shaderCacheFolder();
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Written under a private name and renamed, so a reader never sees half a file.
    std::string final = folder + "/" + hash + ".glsl";
    static std::atomic<unsigned> serial{0};
    // The process id separates processes and the serial separates threads of this one, so two
    // writers do not share a temporary file.
    std::string temp = final + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(serial++);
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            effectLog("Effect shader cache: cannot write " + temp);
            return;
        }
        f << serializeShader(shader);
        if (!f) {
            f.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, final, ec);
    if (ec)
        std::filesystem::remove(temp, ec);
}

} // namespace bxfx
