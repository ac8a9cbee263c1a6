// The text model-file reader: opening and header, the lexical layer, the top level of both loads,
// frames and the skeleton.
#include "engine/scene/CXFileData.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "platform/win32/PathResolver.h"

namespace {

// Shared by every reader of the process: the numbers of unnamed frames, meshes and sets.
uint32_t g_uniqueNameCounter = 0;

// Pairs a keyword with its token. ReadToken looks for the text anywhere inside a word, not for an
// equal word, and two spellings may share one token.
struct Keyword {
    const char* text;
    CXFileData::Token token;
};
// Searched in order, so longer keywords win over the keywords they contain.
constexpr Keyword kKeywords[] = {
    {"XSkinMeshHeader", CXFileData::Token::XSkinMeshHeader},
    {"Header", CXFileData::Token::Header},
    {"template", CXFileData::Token::Template},
    {"FrameTransformMatrix", CXFileData::Token::FrameTransformMatrix},
    {"Frame", CXFileData::Token::Frame},
    {"MeshTextureCoords", CXFileData::Token::MeshTextureCoords},
    {"MeshMaterialList", CXFileData::Token::MeshMaterialList},
    {"MeshNormals", CXFileData::Token::MeshNormals},
    {"Mesh", CXFileData::Token::Mesh},
    {"Material", CXFileData::Token::Material},
    {"SkinWeights", CXFileData::Token::SkinWeights},
    {"TextureFilename", CXFileData::Token::TextureFilename},
    {"TextureFileName", CXFileData::Token::TextureFilename},
    {"AnimationSet", CXFileData::Token::AnimationSet},
    {"AnimationKey", CXFileData::Token::AnimationKey},
    {"Animation", CXFileData::Token::Animation},
    {"AnimTicksPerSecond", CXFileData::Token::AnimTicksPerSecond},
};

bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

CXFileData::CXFileData() = default;

CXFileData::~CXFileData()
{
    // The records free themselves; only the stream and the raw interface pointers need work here.
    // LoadHierarchy drops the allocator, renderer and root at its end, but leaves the controller
    // to this destructor.
    if (is_open()) close();
    SafeRelease(m_allocator);
    SafeRelease(m_renderer);
    SafeRelease(m_controller);
    SafeRelease(m_graphicsRoot);
}

float CXFileData::ParseNumber(const char* text)
{
    if (!text) return 0.0f;
    // The number must start within the first 127 characters of the field.
    const char* end = text;
    while (*end && end - text < 127) ++end;
    // Passes over separators and line breaks left in front of the number, since fields are cut
    // only at their closing delimiter.
    const char* p = text;
    while (p < end && *p != '-' && *p != '.' && (*p < '0' || *p > '9')) ++p;
    if (p == end) return 0.0f;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // For "-12.5" the digits give 1, then 12; the fraction adds 5 * 0.1 for 12.5, and the sign is
    // applied last. Reading stops at the first other character, so "1e5" gives 1.
    float value = 0.0f;
    while (p < end && *p >= '0' && *p <= '9') value = value * 10.0f + static_cast<float>(*p++ - '0');
    if (p < end && *p == '.') {
        ++p;
        float scale = 0.1f;
        while (p < end && *p >= '0' && *p <= '9') {
            value += static_cast<float>(*p++ - '0') * scale;
            scale *= 0.1f;
        }
    }
    return negative ? -value : value;
}

HRESULT CXFileData::Open(const char* path)
{
    m_fileName = path ? path : "";
    if (!path) {
        EchoDebugMessage("ERROR: (%s) Could not open file.", m_fileName.c_str());
        return E_FAIL;
    }
    // Content names use backslash separators and another platform's letter case; the stream opens the
    // host's path.
    open(bx::path::Resolve(path), std::ios::in | std::ios::binary);
    if (!is_open()) {
        EchoDebugMessage("ERROR: (%s) Could not open file.", m_fileName.c_str());
        return E_FAIL;
    }
    // The whole text is read at once; a carriage return before a line feed is dropped, as a
    // text-mode read on the format's home platform does.
    std::string raw;
    seekg(0, std::ios::end);
    const std::streamoff size = tellg();
    seekg(0, std::ios::beg);
    // tellg gives -1 on failure, so a failed or empty stream leaves raw empty and the header check
    // below refuses it. gcount then trims the buffer to what was really read.
    if (size > 0) {
        raw.resize(static_cast<size_t>(size));
        read(raw.data(), size);
        raw.resize(static_cast<size_t>(gcount()));
    }
    // A short read sets only the end and fail bits, not the bad bit, so just a real stream error
    // stops here.
    if (bad()) {
        EchoDebugMessage("ERROR: (%s) Could not open file.", m_fileName.c_str());
        close();
        return E_FAIL;
    }
    m_text.clear();
    m_text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // "a\r\nb" becomes "a\nb"; a carriage return without a line feed after it is kept.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        m_text.push_back(raw[i]);
    }
    m_pos = 0;
    // Left set by an earlier load, this flag would make ReadTopLevel return after its first token
    // and fail the new load.
    m_endedInsideTemplate = false;

    const char* failure = nullptr;
    // In "xof 0303txt 0032" characters 0 to 3 are the signature, 4 and 5 the major version, 6 and
    // 7 the minor version and 8 to 11 the format. The last four are passed over unchecked.
    const std::string header = m_text.substr(0, 16);
    // The format before the version: an old binary or compressed model is refused for what it
    // is, not for its version number.
    if (header.size() < 16 || header.compare(0, 4, "xof ") != 0)
        failure = "ERROR: (%s) Not a valid X file.";
    else if (header.compare(8, 4, "txt ") != 0)
        failure = "ERROR: (%s) The binary X file format is not supported: binary models are not read.";
    else if (header.compare(4, 2, "03") != 0)
        failure = "ERROR: (%s) X file major version is not supported.";
    else if (header.compare(6, 2, "03") != 0)
        failure = "ERROR: (%s) X file minor version is not supported.";
    if (failure) {
        EchoDebugMessage(failure, m_fileName.c_str());
        close();
        return E_FAIL;
    }
    m_pos = 16;
    return S_OK;
}

std::string CXFileData::ReadWord()
{
    while (!AtEnd() && IsWhiteSpace(Peek())) ++m_pos;
    const size_t start = m_pos;
    while (!AtEnd() && !IsWhiteSpace(Peek())) ++m_pos;
    return m_text.substr(start, m_pos - start);
}

// Returns one token and moves past it, with one exception: an opening brace is left in place,
// because SkipBlock and ReadFrame look for it themselves. White space and comments come back as
// Nothing, so callers simply loop.
CXFileData::Token CXFileData::ReadToken()
{
    const int c = Peek();
    switch (c) {
    case -1: return Token::End;
    case '\t':
    case '\n':
    case ' ':
    case '\r':
        ++m_pos;
        return Token::Nothing;
    // Only a double slash starts a comment. A single one is consumed and reported as Error, so the
    // caller cannot meet it again.
    case '/':
        ++m_pos;
        if (Peek() == '/') {
            SkipPast('\n');
            return Token::Nothing;
        }
        return Token::Error;
    case '#': SkipPast('\n'); return Token::Nothing;
    case '{': return Token::OpenBrace;
    case '}': ++m_pos; return Token::CloseBrace;
    default: break;
    }
    const std::string word = ReadWord();
    // A word the file ends in is dropped: no template can follow it.
    if (AtEnd()) return Token::End;
    if (word.empty()) return Token::Error;
    for (const Keyword& keyword : kKeywords) {
        if (word.find(keyword.text) != std::string::npos) {
            // Taking the one space after a keyword puts ReadTemplateName right on the brace of
            // "Frame {", which is how it recognises an unnamed template.
            if (Peek() == ' ') ++m_pos;
            return keyword.token;
        }
    }
    return Token::Unknown;
}

// Returns the text before the delimiter and moves past the delimiter: on "12;5" with ';' it gives
// "12" and leaves the position at '5'. Without a delimiter it returns the rest of the text and
// ends at its end.
std::string CXFileData::ReadTo(char delimiter)
{
    const size_t start = m_pos;
    const size_t found = m_text.find(delimiter, m_pos);
    const size_t stop = found == std::string::npos ? m_text.size() : found;
    m_pos = found == std::string::npos ? m_text.size() : found + 1;
    size_t length = stop - start;
    if (length > kMaxFieldLength) {
        // Longer fields are never numbers or names the format writes; what fits is kept and the
        // rest passed over, so reading goes on after the delimiter.
        EchoDebugMessage("WARNING: (%s) A field of %lu characters was cut to %lu characters.", m_fileName.c_str(),
                         static_cast<unsigned long>(length), static_cast<unsigned long>(kMaxFieldLength));
        length = kMaxFieldLength;
    }
    return m_text.substr(start, length);
}

float CXFileData::ReadNumberTo(char delimiter) { return ParseNumber(ReadTo(delimiter).c_str()); }

// Moves past the next delimiter, but by at most 255 characters; if none was met, the position
// stays where the search stopped.
void CXFileData::SkipPast(char delimiter)
{
    for (int i = 0; i < 255 && !AtEnd(); ++i)
        if (m_text[m_pos++] == delimiter) return;
}

void CXFileData::EnterBlock()
{
    SkipPast('{');
    SkipCommentAfterBrace();
}

// Looks ahead with its own index, so the position moves only if a comment really follows on the
// brace's line. Otherwise the blanks stay for the next read.
void CXFileData::SkipCommentAfterBrace()
{
    size_t at = m_pos;
    while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t')) ++at;
    if (at < m_text.size() && (m_text[at] == '#' || m_text.compare(at, 2, "//") == 0)) {
        const size_t end = m_text.find('\n', at);
        m_pos = end == std::string::npos ? m_text.size() : end + 1;
    }
}

void CXFileData::SkipOneWhiteSpace()
{
    const int c = Peek();
    if (c == ' ' || c == '\n' || c == '\t') ++m_pos;
}

void CXFileData::SkipBlock()
{
    // Past the opening brace (whatever stands before it), then through its matching brace.
    while (!AtEnd() && m_text[m_pos] != '{') ++m_pos;
    if (AtEnd()) return;
    ++m_pos;
    SkipRestOfBlock();
}

// Expects the opening brace to be consumed already, hence the starting depth of 1. On "a { b } c
// }" the depth goes 2, 1, 0 and reading stops after the last brace. The end of the text also stops
// it.
void CXFileData::SkipRestOfBlock()
{
    size_t depth = 1;
    while (!AtEnd() && depth > 0) {
        const char c = m_text[m_pos++];
        if (c == '{') ++depth;
        else if (c == '}') --depth;
    }
}

// The number is taken and then raised: with the counter at 7, "Bone" gives "Bone7" and the next
// unnamed template of whatever kind gets 8.
std::string CXFileData::UniqueName(const char* base) { return base + std::to_string(g_uniqueNameCounter++); }

// Leaves the position inside the template's body whichever way the header is written: "{" alone,
// "Name{" in one word, or "Name" with the brace further on, where EnterBlock finds it.
std::string CXFileData::ReadTemplateName(const char* base)
{
    if (Peek() == '{') {
        ++m_pos;
        SkipCommentAfterBrace();
        return UniqueName(base);
    }
    std::string name = ReadWord();
    if (!name.empty() && name.back() == '{') {
        name.pop_back();
        SkipCommentAfterBrace();
    } else {
        EnterBlock();
    }
    if (name.size() > kMaxFieldLength) {
        EchoDebugMessage("WARNING: (%s) A field of %lu characters was cut to %lu characters.", m_fileName.c_str(),
                         static_cast<unsigned long>(name.size()), static_cast<unsigned long>(kMaxFieldLength));
        name.resize(kMaxFieldLength);
    }
    // A name left empty (a brace on the next line) is no name: the template counts as unnamed.
    return name.empty() ? UniqueName(base) : name;
}

bool CXFileData::CountFits(uint64_t count, size_t minBytes, const char* what)
{
    // The spare item allows for a last one written shorter than minBytes. With 100 characters left
    // and 2 per item, 51 items pass and 52 are refused before the caller allocates. minBytes must
    // not be 0.
    if (count <= Remaining() / minBytes + 1) return true;
    EchoDebugMessage("ERROR: (%s) The count %llu of %s exceeds what the rest of the file can hold.", m_fileName.c_str(),
                     static_cast<unsigned long long>(count), what);
    return false;
}

// The flag unwinds the nested readers: ReadFrame and ReadTopLevel test it after each token and
// return. Enclosing templates may report the same end again, so the message is logged only the
// first time.
void CXFileData::EndedInsideTemplate()
{
    if (!m_endedInsideTemplate)
        EchoDebugMessage("ERROR: (%s) An error occured during file parsing: the file ends inside a template.",
                         m_fileName.c_str());
    m_endedInsideTemplate = true;
}

void CXFileData::ReadTopLevel()
{
    for (;;) {
        const Token token = ReadToken();
        switch (token) {
        // Between templates the end of the file is the normal finish; inside a frame the same
        // token is an error.
        case Token::End: return;
        case Token::Frame:
            // The graphics frame is built next to the record. If CreateFrame yields none,
            // ReadFrame still reads the records and builds no graphics frames below this one.
            if (m_hierarchyMode) {
                IGFXTransformFrame* frame = nullptr;
                m_allocator->CreateFrame("NewRootChild", &frame);
                if (frame) m_graphicsRoot->AddChild(frame);
                ReadFrame(nullptr, frame);
                SafeRelease(frame);
            } else {
                ReadFrame(nullptr, nullptr);
            }
            break;
        case Token::Mesh: {
            IGFXMeshContainer* container = nullptr;
            ReadMesh(&container);
            // A mesh outside every frame belongs to the model only.
            SafeRelease(container);
            break;
        }
        case Token::Material:
            if (m_hierarchyMode) ReadGlobalMaterial();
            else SkipBlock();
            break;
        case Token::AnimationSet: ReadAnimationSet(); break;
        case Token::AnimTicksPerSecond:
            if (m_hierarchyMode) ReadTicksPerSecond();
            else SkipBlock();
            break;
        // A stray closing brace is already consumed by ReadToken and is ignored.
        case Token::CloseBrace:
        case Token::Nothing: break;
        case Token::Error:
            EchoDebugMessage("ERROR: (%s) An error occured during file parsing.", m_fileName.c_str());
            SkipBlock();
            break;
        default: SkipBlock(); break;
        }
        if (m_endedInsideTemplate) return;
    }
}

// Reads one frame body into a record and, when a graphics frame is given, mirrors name, transform,
// children and meshes into it. It calls itself for child frames and returns after the closing
// brace.
void CXFileData::ReadFrame(XFileFrame* parent, IGFXTransformFrame* frame)
{
    // Counts this frame while it is being read. The destructor lowers the count on every return,
    // so siblings do not add up, only nesting does.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_frameDepth);
    auto owned = std::make_unique<XFileFrame>();
    // The raw pointer stays good after the move below, since only ownership passes to the parent
    // or the model and the record itself does not move.
    XFileFrame* record = owned.get();
    record->name = ReadTemplateName("Bone");
    if (frame) frame->SetName(record->name.c_str());
    if (parent) {
        parent->children.push_back(std::move(owned));
    } else {
        m_model.rootFrame = std::move(owned);
        m_currentFrame = record;
    }

    for (;;) {
        const Token token = ReadToken();
        switch (token) {
        case Token::End: EndedInsideTemplate(); return;
        case Token::CloseBrace: return;
        case Token::Frame:
            if (m_frameDepth >= kMaxFrameDepth) {
                EchoDebugMessage("ERROR: (%s) Frames are nested deeper than %d levels; the deeper frames are skipped.",
                                 m_fileName.c_str(), kMaxFrameDepth);
                SkipBlock();
            } else if (m_hierarchyMode && frame) {
                IGFXTransformFrame* child = nullptr;
                m_allocator->CreateFrame("NewFrameChild", &child);
                if (child) frame->AddChild(child);
                ReadFrame(record, child);
                SafeRelease(child);
            } else {
                ReadFrame(record, nullptr);
            }
            break;
        case Token::FrameTransformMatrix: {
            EnterBlock();
            // Fifteen values end in a comma and the sixteenth in a semicolon; reading that one to
            // a comma would run on into later text. SkipPast then leaves the matrix block.
            for (int i = 0; i < 15; ++i) record->transform[i] = ReadNumberTo(',');
            record->transform[15] = ReadNumberTo(';');
            SkipPast('}');
            if (m_hierarchyMode && frame) {
                D3DXMATRIX matrix;
                // Both sides hold 16 floats row by row, so the bytes can be copied as they are.
                std::memcpy(&matrix, record->transform, sizeof record->transform);
                frame->SetTransform(&matrix);
            }
            break;
        }
        case Token::Mesh: {
            IGFXMeshContainer* container = nullptr;
            const size_t before = m_model.meshes.size();
            ReadMesh(&container);
            // ReadMesh may fail without adding a mesh. Comparing the count keeps this frame from
            // taking the name of a mesh read earlier.
            if (m_model.meshes.size() > before) record->meshReference = m_model.meshes.back()->name;
            if (m_hierarchyMode && frame && container) {
                IGFXMeshContainer* last = frame->GetMeshContainer();
                if (!last) {
                    frame->SetMeshContainer(container);
                } else {
                    // Walks to the end of the chain so that several meshes in one frame keep their
                    // file order. The getters' results are released here, so each step drops the
                    // old container only after fetching the next.
                    for (IGFXMeshContainer* next = last->GetNextMeshContainer(); next;
                         next = last->GetNextMeshContainer()) {
                        last->Release();
                        last = next;
                    }
                    last->SetNextMeshContainer(container);
                    last->Release();
                }
            }
            SafeRelease(container);
            break;
        }
        case Token::OpenBrace:
            SkipPast('{');
            // "{Body}" is stored as "{Body": the brace is kept, which sets a reference apart from
            // the plain name of a mesh written inside the frame.
            record->meshReference = "{" + ReadTo('}');
            break;
        case Token::Nothing: break;
        default: SkipBlock(); break;
        }
        if (m_endedInsideTemplate) return;
    }
}

// Copies the frame tree node by node, giving null for a null frame. Nodes point back at their
// records without owning them, so the model's frames must outlive the skeleton.
std::unique_ptr<XFileSkeletonNode> CXFileData::ReplicateSkeleton(const XFileFrame* frame)
{
    if (!frame) return nullptr;
    auto node = std::make_unique<XFileSkeletonNode>();
    node->frame = frame;
    std::memcpy(&node->transform, frame->transform, sizeof frame->transform);
    D3DXMatrixIdentity(&node->matrix1);
    D3DXMatrixIdentity(&node->matrix2);
    node->name = frame->name;
    node->children.reserve(frame->children.size());
    for (const auto& child : frame->children)
        if (auto copy = ReplicateSkeleton(child.get())) node->children.push_back(std::move(copy));
    return node;
}

HRESULT CXFileData::LoadHierarchy(const char* path, IGFXAllocateHierarchy* allocator, IGFXTransformFrame** root,
                                  IGFXAnimationController** controller, IRenderer* renderer, uint32_t meshOptions)
{
    // The outputs are cleared before anything can fail, so a caller never finds an old pointer
    // after an error.
    if (root) *root = nullptr;
    if (controller) *controller = nullptr;
    if (!allocator || !renderer) return E_FAIL;
    HRESULT hr = Open(path);
    if (FAILED(hr)) return hr;
    // The new reference is taken before the old one is dropped, so passing the renderer already
    // held cannot destroy it.
    renderer->AddRef();
    SafeRelease(m_renderer);
    m_renderer = renderer;
    m_meshOptions = meshOptions;

    hr = allocator->CreateFrame("", &m_graphicsRoot);
    if (FAILED(hr) || !m_graphicsRoot) {
        EchoDebugMessage("ERROR: (%s) Unable to create the root frame of the hierarchy.", m_fileName.c_str());
        close();
        SafeRelease(m_renderer);
        return FAILED(hr) ? hr : E_FAIL;
    }
    allocator->AddRef();
    SafeRelease(m_allocator);
    m_allocator = allocator;
    // From here the readers build graphics objects through the allocator and root, so both must be
    // set first.
    m_hierarchyMode = true;

    ReadTopLevel();
    close();
    // Registration needs all sets, so it waits for the whole file and is left out when the file
    // was cut off.
    if (!m_endedInsideTemplate) FinalizeAnimationSets();
    m_skeleton = ReplicateSkeleton(m_model.rootFrame.get());
    // Starts from the root frame, so it has to run before the root is released below.
    if (m_needsNormals) ComputeVertexNormals(m_graphicsRoot);

    if (m_endedInsideTemplate) {
        hr = E_FAIL;
    } else {
        // Registration starts at the root and so waits until the frame tree is complete and named.
        // The extra reference belongs to the caller; the reader keeps its own.
        if (controller && m_controller) {
            m_controller->RegisterNamedMatrices(m_graphicsRoot);
            m_controller->AddRef();
            *controller = m_controller;
        }
        if (root) {
            m_graphicsRoot->AddRef();
            *root = m_graphicsRoot;
        }
        hr = S_OK;
    }
    // Drops the reader's references on success and failure alike. After success the caller's
    // reference keeps the tree alive; after a cut-off file nothing was handed out.
    SafeRelease(m_graphicsRoot);
    m_hierarchyMode = false;
    SafeRelease(m_allocator);
    SafeRelease(m_renderer);
    return hr;
}

HRESULT CXFileData::LoadMeshes(const char* path)
{
    HRESULT hr = Open(path);
    if (FAILED(hr)) return hr;
    // With the mode off, ReadFrame gets no graphics frames, and top-level materials and tick rates
    // are skipped. The results are the records in the model.
    m_hierarchyMode = false;
    ReadTopLevel();
    close();
    return m_endedInsideTemplate ? E_FAIL : S_OK;
}
