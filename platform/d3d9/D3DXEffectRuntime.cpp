// Techniques at run time: compiling every pass at creation, validation (device objects and a
// linked program), Begin/BeginPass applying states, shaders, textures and constants,
// CommitChanges sending only what changed, and End restoring what Begin saved.
#include "platform/d3d9/D3DXEffectImpl.h"

#include "platform/d3d9/EffectLog.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/ShaderContract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace bxfx {

namespace {

// Direct3D 9 numbers vertex texture samplers from 257, apart from the pixel samplers, which start
// at 0. Adding this base turns a vertex shader's sampler unit into the stage the device expects:
// vertex unit 1 becomes stage 258.
constexpr DWORD kVertexSamplerBase = 257;  // D3DVERTEXTEXTURESAMPLER0

// Gives the pass's assignment for one shader stage, or null when the pass sets none. The scan runs
// to the end, so when a pass assigns the same stage twice the later line wins. Unknown state names
// are passed over here; prepareRuntime reports them through resolveState. The result points into
// pass.states.
const StateAssignment* shaderState(const EffectPass& pass, StateKind kind)
{
    const StateAssignment* found = nullptr;
    for (const auto& a : pass.states) {
        StateInfo info;
        if (findState(a.name, info) && info.kind == kind)
            found = &a;
    }
    return found;
}

// Reads the i-th 4-byte scalar of a constant out of its top-level parameter's bytes, as the float
// a register holds: with srcOffset 16 and i 2 it reads bytes 24 to 27. It checks no bounds;
// uploadConstants does so before calling.
float leafValue(const EffectParameter& root, const ConstantLeaf& leaf, uint32_t i)
{
    const uint8_t* at = root.data.data() + leaf.srcOffset + i * 4;
    if (leaf.type == D3DXPT_FLOAT) {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    // Types other than float are read as 32-bit integers and converted by value, not by bits, so a
    // stored 3 reaches the shader as 3.0f.
    int32_t v;
    std::memcpy(&v, at, 4);
    return static_cast<float>(v);
}

} // namespace

// Drops the device's shader objects of the passes and their variants but keeps the generated GLSL,
// so a later preparePass can create the objects again without compiling the effect.
void D3DXEffectImpl::releaseShaders()
{
    auto release = [](PassRuntime& p) {
        if (p.vsObject)
            p.vsObject->Release();
        if (p.psObject)
            p.psObject->Release();
        // The pointers are cleared so that a second call releases nothing twice.
        p.vsObject = nullptr;
        p.psObject = nullptr;
        // A valid pass goes back to "not checked" because its objects are gone and must be created
        // anew. A pass found invalid stays at -1, so its failure is neither retried nor logged
        // again.
        if (p.validity == 1)
            p.validity = 0;
    };
    for (auto& t : runtime_)
        for (auto& p : t) {
            release(p);
            for (auto& v : p.variants)
                release(*v);
        }
}

// Turns one parsed assignment into a form that can be applied without parsing: a constant in
// value, a parameter to read, or an expression to evaluate. On false, error holds the text and out
// may be half filled, so callers must discard it.
bool D3DXEffectImpl::resolveState(const StateAssignment& a, ResolvedState& out, std::string& error)
{
    if (!findState(a.name, out.info)) {
        error = "unknown state '" + a.name + "'";
        return false;
    }
    out.index = static_cast<DWORD>(a.index);
    const StateValue& v = a.value;
    auto paramNamed = [&](const std::string& n) { return src_->findParameter(n); };
    switch (out.info.kind) {
    // Shader states are only checked for a supported form here. Their compilation belongs to
    // compileAll, and applyPass sets the resulting objects, so nothing about the shader is stored
    // in out.
    case StateKind::VertexShader:
    case StateKind::PixelShader:
        if (v.kind == StateValue::Kind::Asm) {
            error = a.name + " = asm { ... }: assembly shaders are not supported; write the shader in HLSL and use "
                             "'compile'";
            return false;
        }
        if (v.kind != StateValue::Kind::Compile && v.kind != StateValue::Kind::Null &&
            v.kind != StateValue::Kind::ShaderRef) {
            error = a.name + " = " + v.text + ": only 'compile', a shader variable and NULL are supported";
            return false;
        }
        return true;
    case StateKind::Texture:
    case StateKind::SamplerBinding:
    case StateKind::Transform:
        // NULL succeeds with param left null. applyState then unbinds the stage for a Texture
        // state, but does nothing for a sampler binding or a transform.
        if (v.kind == StateValue::Kind::Null)
            return true;
        if ((v.kind == StateValue::Kind::ParameterRef || v.kind == StateValue::Kind::Identifier) &&
            (out.param = paramNamed(v.identifier)) != nullptr) {
            // The parameter must suit the state's kind: a texture, a sampler, or a matrix of
            // either orientation. Without this check applyState would read an object slot or
            // matrix cells that the parameter does not have.
            bool ok = out.info.kind == StateKind::Texture          ? out.param->isTexture()
                      : out.info.kind == StateKind::SamplerBinding ? out.param->isSampler()
                                                                   : out.param->cls == D3DXPC_MATRIX_ROWS ||
                                                                         out.param->cls == D3DXPC_MATRIX_COLUMNS;
            // An array is refused even when its element type fits, because the state takes a
            // single object or matrix.
            if (ok && out.param->elements == 0)
                return true;
        }
        error = a.name + " = " + v.text + ": not a parameter of the right type";
        return false;
    default:
        break;
    }
    switch (v.kind) {
    case StateValue::Kind::Number:
        // Literal numbers are converted once here, so applying the state later just passes the
        // stored value.
        out.value = numbersToDword(out.info, v.numbers.data(), v.numbers.size());
        return true;
    case StateValue::Kind::Identifier:
        // The state's own value names come before parameters: if an effect declares a parameter
        // with the same name as one of them, the named value is used and the parameter is ignored.
        if (enumValue(out.info, v.identifier, out.value))
            return true;
        [[fallthrough]];
    case StateValue::Kind::ParameterRef:
        // The parameter itself is kept, not its present value, so dynamicValue reads whatever it
        // holds each time the state is applied.
        if ((out.param = paramNamed(v.identifier)) != nullptr && out.param->isNumeric() && out.param->elements == 0)
            return true;
        error = a.name + " = " + v.text + ": unknown value";
        return false;
    default: {
        if (enumValue(out.info, v.text, out.value))  // "Red | Green" and the like
            return true;
        // An expression, perhaps of parameters and the state's value names: "AlphaLevel * 255",
        // "(TwoSided ? None : CCW)". One that reads parameters is evaluated whenever applied.
        const StateInfo info = out.info;
        // Lets the evaluator understand the value names of this particular state, so that CCW in a
        // cull mode expression yields its number. The info is captured by value, and dynamicValue
        // builds the same callback when it evaluates the text again.
        auto names = [info](const std::string& n, double& x) {
            DWORD d = 0;
            if (!enumValue(info, n, d))
                return false;
            x = d;
            return true;
        };
        std::vector<double> numbers;
        std::vector<std::string> reads;
        if (evaluateExpression(v.text, *src_, numbers, &reads, names)) {
            // An expression that reads no parameter cannot change, so it is folded into a constant
            // now.
            if (reads.empty()) {
                out.value = numbersToDword(out.info, numbers.data(), numbers.size());
                return true;
            }
            // Otherwise the text is kept for dynamicValue, along with the parameters it reads.
            // prepareRuntime adds those to the pass's used parameters, and CommitChanges compares
            // them with the changed ones to decide whether to apply the state again.
            out.expression = v.text;
            for (const auto& r : reads)
                if (EffectParameter* p = src_->findParameter(r))
                    out.reads.push_back(p);
            return true;
        }
        error = a.name + " = " + v.text + ": unsupported value";
        return false;
    }
    }
}

// Resolves one sampler block. A bad line does not stop the loop: the message is kept in out.error,
// where a later one replaces an earlier one, and prepareRuntime fails the passes that use the
// sampler with that text.
void D3DXEffectImpl::fillSampler(SamplerRuntime& out, const EffectParameter& p)
{
    for (const auto& a : p.samplerStates) {
        // Texture is kept apart from the other states because it binds an object through
        // SetTexture, while the rest go through SetSamplerState as numbers.
        if (equalsNoCase(a.name, "texture")) {
            EffectParameter* t = src_->findParameter(a.value.identifier);
            // NULL is accepted and means no texture. Any other value must name a single texture
            // parameter, not an array of them.
            if (a.value.kind != StateValue::Kind::Null && (!t || !t->isTexture() || t->elements > 0))
                out.error = "sampler " + p.name + ": Texture = " + a.value.text + " is not a texture";
            out.texture = t;
            continue;
        }
        ResolvedState rs;
        std::string err;
        // A state that resolves well but belongs elsewhere, such as a render state inside a
        // sampler block, is refused too. In that case err is empty, which is why the message is
        // built from the state's name.
        if (!resolveState(a, rs, err) || rs.info.kind != StateKind::Sampler) {
            out.error = "sampler " + p.name + ": " + (err.empty() ? a.name + " is not a sampler state" : err);
            continue;
        }
        out.states.push_back(rs);
    }
}

// Finds the sampler states behind a shader's unit. Elements of a sampler array take consecutive
// units from the array's first register, so with a first register of 2, unit 4 is element 2. A
// plain sampler ignores the unit.
const SamplerRuntime& D3DXEffectImpl::samplerFor(uint32_t parameter, unsigned unit) const
{
    const SamplerRuntime& sm = samplers_[parameter];
    if (sm.elements.empty())
        return sm;
    int first = src_->parameters[parameter]->samplerRegister;
    size_t element = unit >= static_cast<unsigned>(first) ? unit - static_cast<unsigned>(first) : 0;
    // A unit past the array's end gets the last element instead of an index out of range; the list
    // is not empty here, as that case returned above.
    return sm.elements[std::min(element, sm.elements.size() - 1)];
}

// Runs the costly HLSL to GLSL step for the whole effect. It goes on after a failure, so errors
// gathers the messages of the other passes too. Two kinds of trouble are kept apart: a shader that
// fails to compile makes the result false, while an unusable shader reference or profile is stored
// in the pass's error and fails just that technique's validation.
bool D3DXEffectImpl::compileAll(std::string& errors)
{
    // Sampler blocks first: their states are shared by every pass that samples them.
    for (size_t i = 0; i < src_->parameters.size(); ++i) {
        EffectParameter& p = *src_->parameters[i];
        if (!p.isSampler())
            continue;
        if (p.elements == 0) {
            fillSampler(samplers_[i], p);
            continue;
        }
        // An array gets one runtime per element, and samplerFor relies on a non-empty list to tell
        // an array from a single sampler.
        samplers_[i].elements.resize(p.elementList.size());
        for (size_t e = 0; e < p.elementList.size(); ++e)
            fillSampler(samplers_[i].elements[e], *p.elementList[e]);
    }
    bool ok = true;
    // Shared across the techniques, so compileStage can recognise a message it has already added.
    std::set<std::string> reported;
    for (size_t t = 0; t < src_->techniques.size(); ++t) {
        EffectTechnique& tech = *src_->techniques[t];
        for (size_t pi = 0; pi < tech.passes.size(); ++pi) {
            EffectPass& pass = *tech.passes[pi];
            PassRuntime& rt = runtime_[t][pi];
            const ShaderVariable* dynamicArray = nullptr;
            int dynamicStage = -1;
            for (int stage = 0; stage < 2; ++stage) {
                const StateAssignment* a = shaderState(pass, stage == 0 ? StateKind::VertexShader : StateKind::PixelShader);
                if (!a)
                    continue;
                // The walk below stops after 8 hops, so shader variables that refer to one another
                // in a circle cannot keep it running for ever.
                const StateValue* value = &a->value;
                // Follow shader variables: "(ps)", "(psArray[2])"; an index that reads a
                // parameter picks the element when the pass begins.
                for (int hops = 0; value && value->kind == StateValue::Kind::ShaderRef && hops < 8; ++hops) {
                    const ShaderVariable* var = src_->findShader(value->identifier);
                    std::string why;
                    std::vector<double> index;
                    std::vector<std::string> reads;
                    if (!var) {
                        why = "no shader named " + value->identifier;
                    } else if (value->index.empty() && var->isArray) {
                        // An array needs an index; a single shader variable keeps its shader as
                        // element 0, which the next branch takes.
                        why = "array of shaders " + var->name + " used without an index";
                    } else if (value->index.empty()) {
                        value = var->elements.empty() ? nullptr : &var->elements[0];
                        // The element may itself refer to another shader variable, so the loop
                        // goes round again with it.
                        continue;
                    } else if (!evaluateExpression(value->index, *src_, index, &reads)) {
                        why = "index " + value->index + " of " + var->name + " is not a constant or parameter expression";
                    } else if (!reads.empty()) {
                        // One shader array chosen at run time gives one variant per element. Two
                        // such arrays in a pass would need a variant for each combination, which
                        // PassRuntime has no room for.
                        if (dynamicArray) {
                            why = "only one shader of a pass may be chosen by a parameter";
                        } else {
                            dynamicArray = var;
                            dynamicStage = stage;
                            rt.variantIndex = value->index;
                            // Clearing value skips the ordinary compile of this stage; the
                            // elements are compiled below, once the other stage is done.
                            value = nullptr;
                            break;
                        }
                    } else if (index[0] < 0 || index[0] >= static_cast<double>(var->elements.size())) {
                        // The range is checked on the double before the cast. A fraction inside
                        // the range is cut off afterwards, so an index of 1.5 selects element 1.
                        why = "index " + value->index + " is outside the array of shaders " + var->name;
                    } else {
                        value = &var->elements[static_cast<size_t>(index[0])];
                        continue;
                    }
                    // The text goes to the pass and not to errors, so the effect can still be
                    // created and its other techniques used; prepareRuntime turns it into a
                    // validation failure.
                    rt.error = src_->where(fileName_, a->file, a->line) + ": " + a->name + " = " + a->value.text + ": " + why;
                    value = nullptr;
                    break;
                }
                if (!value || value->kind != StateValue::Kind::Compile)
                    continue;
                if (!compileStage(rt, stage, *value, a->line, errors, reported))
                    ok = false;
            }
            // This must follow the loop over both stages, because each variant copies the finished
            // runtime of the stage that does not vary.
            if (dynamicArray) {
                for (const StateValue& element : dynamicArray->elements) {
                    auto variant = std::make_unique<PassRuntime>();
                    ShaderRuntime& other = dynamicStage == 0 ? variant->ps : variant->vs;
                    // A full copy, not a reference: uploadConstants writes into the register
                    // shadow, so each variant needs its own.
                    other = dynamicStage == 0 ? rt.ps : rt.vs;
                    (dynamicStage == 0 ? variant->psVersion : variant->vsVersion) =
                        dynamicStage == 0 ? rt.psVersion : rt.vsVersion;
                    // Where variants exist, preparePass prepares them and not the base, so an
                    // error already found in the pass has to be carried into each.
                    variant->error = rt.error;
                    // A NULL element is allowed and leaves the variant without a shader for this
                    // stage.
                    if (element.kind == StateValue::Kind::Compile &&
                        !compileStage(*variant, dynamicStage, element, element.line, errors, reported))
                        ok = false;
                    else if (element.kind != StateValue::Kind::Compile && element.kind != StateValue::Kind::Null)
                        variant->error = src_->where(fileName_, element.file, element.line) + ": element " +
                                         element.text + " of " + dynamicArray->name + " is not a compiled shader";
                    // Compiled means that this step is over, not that it succeeded; the error text
                    // and the stage's present flag tell the outcome.
                    variant->compiled = true;
                    rt.variants.push_back(std::move(variant));
                }
            }
            rt.compiled = true;
        }
    }
    return ok;
}

// Compiles one stage of a pass and sets up what uploads need: the register shadow and the index
// from parameters to constants. False means a compiler failure with its text in errors. True may
// also mean that the stage was left out, in which case rt.error is set.
bool D3DXEffectImpl::compileStage(PassRuntime& rt, int stage, const StateValue& value, int line, std::string& errors,
                                  std::set<std::string>& reported)
{
    CompileRequest req;
    req.source = src_.get();
    req.stage = stage == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
    req.profile = value.profile;
    req.entry = value.entry;
    req.args = value.args;
    req.flags = flags_;
    req.fileName = fileName_;
    ShaderStage profileStage = ShaderStage::Vertex;
    unsigned version = profileVersion(req.profile, &profileStage);
    // The profile must be one that is known and belongs to the stage it is assigned to: a pixel
    // profile on VertexShader ends here.
    if (version == 0 || profileStage != req.stage || version == 0x100) {
        // Not compiled; the technique fails validation with this text.
        rt.error = src_->where(fileName_, value.file, line) + ": profile '" + req.profile + "' cannot be used for " +
                   (stage == 0 ? "VertexShader" : "PixelShader");
        return true;
    }
    (stage == 0 ? rt.vsVersion : rt.psVersion) = version;
    ShaderRuntime& sr = stage == 0 ? rt.vs : rt.ps;
    std::string failure;
    if (!compileShader(req, sr.shader, failure)) {
        // Passes that share a shader share its messages: each is reported once.
        if (reported.insert(failure).second)
            errors += failure;
        return false;
    }
    sr.present = true;
    // Four floats per register, starting at zero, so a shader with 10 registers gets 40 floats.
    // Registers that no parameter fills are sent as zeros by the first full upload.
    sr.registers.assign(static_cast<size_t>(sr.shader.registerCount) * 4, 0.0f);
    sr.leavesByParameter.assign(src_->parameters.size(), {});
    for (size_t l = 0; l < sr.shader.constants.size(); ++l) {
        // Maps each top-level parameter to the constants it feeds. CommitChanges can then rewrite
        // the constants of the changed parameters without going through the shader's whole list.
        uint32_t owner = sr.shader.constants[l].parameter;
        if (owner < sr.leavesByParameter.size())
            sr.leavesByParameter[owner].push_back(l);
    }
    return true;
}

// Makes a pass ready to draw, once: the verdict is kept in validity and later calls return it.
// Validation, Begin and BeginPass all come through here, so whichever is first does the work.
bool D3DXEffectImpl::preparePass(size_t t, size_t pi)
{
    PassRuntime& rt = runtime_[t][pi];
    if (rt.variants.empty())
        return prepareRuntime(rt, t, pi);
    if (rt.validity != 0)
        return rt.validity > 0;
    bool valid = true;
    // The call stands left of && on purpose, so every variant is prepared even after one has
    // failed. One bad variant makes the whole pass invalid, since a parameter could select it at
    // any time.
    for (auto& v : rt.variants)
        valid = prepareRuntime(*v, t, pi) && valid;
    // The pass takes over the first message found among its variants.
    if (!valid)
        for (auto& v : rt.variants)
            if (!v->error.empty() && rt.error.empty())
                rt.error = v->error;
    // The index's parameters matter to the pass too.
    std::vector<double> ignored;
    std::vector<std::string> reads;
    // Evaluated just to learn the names it reads; the value is thrown away. The parameters are
    // added to each variant's list because CommitChanges checks the variant's list, and the find
    // keeps them from appearing twice.
    evaluateExpression(rt.variantIndex, *src_, ignored, &reads);
    for (auto& v : rt.variants)
        for (const auto& r : reads)
            for (size_t i = 0; i < src_->parameters.size(); ++i)
                if (src_->parameters[i]->name == r &&
                    std::find(v->usedParameters.begin(), v->usedParameters.end(), i) == v->usedParameters.end())
                    v->usedParameters.push_back(static_cast<uint32_t>(i));
    rt.validity = valid ? 1 : -1;
    return valid;
}

// Resolves the states, checks the device's limits, creates the shader objects and collects the
// parameters the pass depends on. It stops at the first problem, which leaves the runtime invalid.
bool D3DXEffectImpl::prepareRuntime(PassRuntime& rt, size_t t, size_t pi)
{
    if (rt.validity != 0)
        return rt.validity > 0;
    EffectPass& pass = *src_->techniques[t]->passes[pi];
    // Records the reason and logs it. Because validity becomes -1, the check at the top answers
    // later calls, and the line is logged once and not at each frame.
    auto invalid = [&](const std::string& why) {
        rt.error = why;
        rt.validity = -1;
        effectLog("Effect " + fileName_ + ": technique '" + src_->techniques[t]->name + "' pass " +
                  std::to_string(pi) + " cannot run: " + why);
        return false;
    };
    // Errors found while compiling surface here, when the technique is first asked for.
    if (!rt.error.empty())
        return invalid(rt.error);
    // Needed for a second preparation after releaseShaders, which leaves the resolved states in
    // place; without the clear they would be listed twice.
    rt.states.clear();
    std::set<uint32_t> used;
    // Members and elements count as their top-level parameter, since versions are kept on the
    // root: a change to one member of a struct marks the whole struct as changed.
    auto indexOf = [&](const EffectParameter* p) {
        for (size_t i = 0; i < src_->parameters.size(); ++i)
            if (src_->parameters[i].get() == p->root)
                return static_cast<uint32_t>(i);
        return 0u;
    };
    for (const auto& a : pass.states) {
        ResolvedState rs;
        std::string err;
        if (!resolveState(a, rs, err))
            return invalid(src_->where(fileName_, a.file, a.line) + ": " + err);
        // Resolved just to reject unsupported forms; the shader objects themselves are created
        // further down.
        if (rs.info.kind == StateKind::VertexShader || rs.info.kind == StateKind::PixelShader)
            continue;
        if (rs.param)
            used.insert(indexOf(rs.param));
        for (const EffectParameter* r : rs.reads)
            used.insert(indexOf(r));
        if (rs.info.kind == StateKind::SamplerBinding && rs.param) {
            // A sampler bound by a pass state brings its block's error and its texture along, just
            // as a sampler read by a shader does below.
            uint32_t si = indexOf(rs.param);
            if (!samplers_[si].error.empty())
                return invalid(samplers_[si].error);
            if (samplers_[si].texture)
                used.insert(indexOf(samplers_[si].texture));
        }
        rt.states.push_back(rs);
    }
    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    // The low 16 bits of the caps value hold major and minor version, so 3.0 is 0x0300; the high
    // bits mark the shader type and must be masked off before comparing.
    if (rt.vs.present && rt.vsVersion > (caps.VertexShaderVersion & 0xFFFF))
        return invalid("vertex shader profile above the device's");
    if (rt.ps.present && rt.psVersion > (caps.PixelShaderVersion & 0xFFFF))
        return invalid("pixel shader profile above the device's");
    for (int stage = 0; stage < 2; ++stage) {
        ShaderRuntime& sr = stage == 0 ? rt.vs : rt.ps;
        if (!sr.present)
            continue;
        // The set removes duplicates: a matrix that both stages read is listed once, so
        // CommitChanges compares its version once.
        for (const auto& c : sr.shader.constants)
            used.insert(c.parameter);
        for (size_t k = 0; k < sr.shader.samplerParameters.size(); ++k) {
            uint32_t sp = sr.shader.samplerParameters[k];
            // samplerParameters and samplers run in parallel: entry k names the parameter in one
            // and, as the pair's second value, the unit in the other.
            const SamplerRuntime& sm = samplerFor(sp, sr.shader.samplers[k].second);
            used.insert(sp);
            if (!sm.error.empty())
                return invalid(sm.error);
            if (sm.texture)
                used.insert(indexOf(sm.texture));
        }
        bx::d3d9::ShaderSource source;
        source.glsl = sr.shader.glsl;
        source.samplers = sr.shader.samplers;
        source.colorOutput = sr.shader.colorOutput;
        source.hasVertexFog = sr.shader.hasVertexFog;
        std::string err;
        HRESULT hr = stage == 0 ? bx::d3d9::CreateVertexShaderFromGlsl(device_, source, &rt.vsObject, &err)
                                : bx::d3d9::CreatePixelShaderFromGlsl(device_, source, &rt.psObject, &err);
        if (FAILED(hr))
            return invalid(err);
    }
    // The stages are not linked here: a scene validates every technique of its effects while few
    // of them are drawn soon, and linking is the costly part of a program. The device links the
    // pair the pass draws with (the pixel stage's form depends on the draw's alpha test and fog)
    // at its first draw and keeps it.
    rt.usedParameters.assign(used.begin(), used.end());
    // Indexed by top-level parameter, not by position in usedParameters. The zeros are
    // placeholders: applyPass stores the real versions before CommitChanges can compare them.
    rt.seenVersion.assign(src_->parameters.size(), 0);
    rt.validity = 1;
    return true;
}

// ---- technique selection -------------------------------------------------------------------

HRESULT D3DXEffectImpl::SetTechnique(D3DXHANDLE hTechnique)
{
    // The technique cannot change between Begin and End, because current_ tells BeginPass and
    // CommitChanges which runtimes to use, and the saved states were chosen for the technique that
    // was begun.
    EffectTechnique* t = technique(hTechnique);
    if (!t || begun_)
        return kInvalidCall;
    current_ = techniqueIndex(t);
    return S_OK;
}

D3DXHANDLE D3DXEffectImpl::GetCurrentTechnique()
{
    // An effect without techniques gives null, as current_ is then 0 and the list is empty.
    return current_ < static_cast<int>(src_->techniques.size()) ? handleOf(src_->techniques[current_].get()) : nullptr;
}

HRESULT D3DXEffectImpl::ValidateTechnique(D3DXHANDLE hTechnique)
{
    EffectTechnique* t = technique(hTechnique);
    if (!t)
        return kInvalidCall;
    // Stops at the first pass that cannot run. The passes prepared before it keep their shader
    // objects and their verdict.
    size_t ti = static_cast<size_t>(techniqueIndex(t));
    for (size_t p = 0; p < t->passes.size(); ++p)
        if (!preparePass(ti, p))
            return kInvalidCall;
    return S_OK;
}

HRESULT D3DXEffectImpl::FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique)
{
    if (!pTechnique)
        return kInvalidCall;
    *pTechnique = nullptr;
    // The search begins after the given technique, so passing back each result walks the valid
    // ones in order. Every candidate tried is really prepared, which creates shader objects on the
    // device.
    size_t start = 0;
    if (hTechnique) {
        EffectTechnique* t = technique(hTechnique);
        if (!t)
            return kInvalidCall;
        start = static_cast<size_t>(techniqueIndex(t)) + 1;
    }
    for (size_t i = start; i < src_->techniques.size(); ++i)
        if (SUCCEEDED(ValidateTechnique(handleOf(src_->techniques[i].get())))) {
            *pTechnique = handleOf(src_->techniques[i].get());
            return S_OK;
        }
    return S_FALSE;
}

// Answers from what compileAll produced and from the parsed states, so the technique need not have
// been validated. Parameters are compared by root: asking about a struct member or an array
// element tells whether the whole top-level parameter is used.
BOOL D3DXEffectImpl::IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique)
{
    EffectParameter* p = parameter(hParameter);
    EffectTechnique* t = technique(hTechnique);
    if (!p || !t)
        return FALSE;
    size_t ti = static_cast<size_t>(techniqueIndex(t));
    auto usedBy = [&](const PassRuntime& rt) {
        for (const ShaderRuntime* sr : {&rt.vs, &rt.ps}) {
            for (const auto& c : sr->shader.constants)
                if (src_->parameters[c.parameter].get() == p->root)
                    return true;
            for (size_t k = 0; k < sr->shader.samplerParameters.size(); ++k) {
                uint32_t sp = sr->shader.samplerParameters[k];
                // A texture counts as used when a sampler that the shader reads points to it,
                // although the shader itself names only the sampler.
                if (src_->parameters[sp].get() == p->root || samplerFor(sp, sr->shader.samplers[k].second).texture == p->root)
                    return true;
            }
        }
        return false;
    };
    for (size_t pi = 0; pi < t->passes.size(); ++pi) {
        const PassRuntime& rt = runtime_[ti][pi];
        if (usedBy(rt))
            return TRUE;
        // The variants are searched as well, so a parameter read by just one element of a shader
        // array counts, whichever element is selected now.
        for (const auto& v : rt.variants)
            if (usedBy(*v))
                return TRUE;
        std::vector<double> ignored;
        std::vector<std::string> reads;
        for (const auto& a : t->passes[pi]->states) {
            // States are matched by the name in the source, before the expression check, which
            // covers names inside longer texts such as "AlphaLevel * 255".
            if (a.value.identifier == p->root->name)
                return TRUE;
            reads.clear();
            if ((a.value.kind == StateValue::Kind::Expression || a.value.kind == StateValue::Kind::Unsupported) &&
                evaluateExpression(a.value.text, *src_, ignored, &reads))
                for (const auto& r : reads)
                    if (r == p->root->name)
                        return TRUE;
        }
        if (!rt.variantIndex.empty()) {
            reads.clear();
            // The parameter that picks the shader element is used too, even if no shader reads it.
            evaluateExpression(rt.variantIndex, *src_, ignored, &reads);
            for (const auto& r : reads)
                if (r == p->root->name)
                    return TRUE;
        }
    }
    return FALSE;
}

// ---- drawing -------------------------------------------------------------------------------

void D3DXEffectImpl::saveStates(size_t t)
{
    // Records the device's present values for states the technique may change, before any pass is
    // applied. Every pass and variant is covered at once, because at Begin it is not known which
    // passes will run or which variant a parameter will select.
    saved_.clear();
    // With this flag the list stays empty, so restoreStates has nothing to put back and the pass's
    // states remain on the device after End.
    if (beginFlags_ & D3DXFX_DONOTSAVESTATE)
        return;
    bool shaders = !(beginFlags_ & D3DXFX_DONOTSAVESHADERSTATE);
    bool samplers = !(beginFlags_ & D3DXFX_DONOTSAVESAMPLERSTATE);
    std::set<std::pair<int, std::pair<DWORD, DWORD>>> seen;
    auto add = [&](int kind, DWORD a, DWORD b) {
        // Several passes often set the same state. Saving it once is enough, as nothing is applied
        // while the list is built.
        if (!seen.insert({kind, {a, b}}).second)
            return;
        Saved s;
        s.kind = kind;
        s.a = a;
        s.b = b;
        switch (kind) {
        case 0:
            device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(a), &s.value);
            break;
        case 1:
            device_->GetSamplerState(a, static_cast<D3DSAMPLERSTATETYPE>(b), &s.value);
            break;
        case 2:
            device_->GetTextureStageState(a, static_cast<D3DTEXTURESTAGESTATETYPE>(b), &s.value);
            break;
        case 3: {
            IDirect3DBaseTexture9* tex = nullptr;
            // The device's Get calls for textures and shaders add a reference. Saved keeps it, so
            // the object outlives its unbinding by a pass, and restoreStates releases it.
            device_->GetTexture(a, &tex);
            s.object = tex;
            break;
        }
        case 4: {
            IDirect3DVertexShader9* vs = nullptr;
            device_->GetVertexShader(&vs);
            s.object = vs;
            break;
        }
        case 5: {
            IDirect3DPixelShader9* ps = nullptr;
            device_->GetPixelShader(&ps);
            s.object = ps;
            break;
        }
        case 6:
            device_->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(a), &s.matrix);
            break;
        }
        saved_.push_back(s);
    };
    // Saves what applySamplers will overwrite on a stage. The texture is saved even when the
    // caller opted out of sampler states, as that flag covers just the SetSamplerState values.
    auto addSampler = [&](const SamplerRuntime& sm, DWORD stage) {
        add(3, stage, 0);
        if (samplers)
            for (const auto& st : sm.states)
                add(1, stage, st.info.number);
    };
    std::vector<PassRuntime*> all;
    for (auto& base : runtime_[t]) {
        all.push_back(&base);
        for (auto& v : base.variants)
            all.push_back(v.get());
    }
    for (PassRuntime* each : all) {
        PassRuntime& rt = *each;
        for (const auto& s : rt.states) {
            switch (s.info.kind) {
            case StateKind::Render:
                add(0, s.info.number, 0);
                break;
            case StateKind::Sampler:
                if (samplers)
                    add(1, s.index, s.info.number);
                break;
            case StateKind::TextureStage:
                add(2, s.index, s.info.number);
                break;
            case StateKind::Texture:
                add(3, s.index, 0);
                break;
            case StateKind::Transform:
                // Number plus index gives the transform to save, as in applyState: texture
                // transforms start at 16 in Direct3D 9, so index 2 is 18.
                add(6, s.info.number + s.index, 0);
                break;
            default:
                break;
            }
        }
        for (int stage = 0; stage < 2; ++stage) {
            const ShaderRuntime& sr = stage == 0 ? rt.vs : rt.ps;
            // These stages come from the shaders and not from the pass's states. Vertex units are
            // shifted by the base so that they do not collide with pixel units of the same number.
            for (size_t i = 0; i < sr.shader.samplers.size(); ++i)
                addSampler(samplerFor(sr.shader.samplerParameters[i], sr.shader.samplers[i].second),
                           sr.shader.samplers[i].second + (stage == 0 ? kVertexSamplerBase : 0));
        }
        if (shaders) {
            add(4, 0, 0);
            add(5, 0, 0);
        }
    }
}

void D3DXEffectImpl::restoreStates()
{
    // The entries hold distinct states, so their order does not matter.
    for (Saved& s : saved_) {
        switch (s.kind) {
        case 0:
            device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.a), s.value);
            break;
        case 1:
            device_->SetSamplerState(s.a, static_cast<D3DSAMPLERSTATETYPE>(s.b), s.value);
            break;
        case 2:
            device_->SetTextureStageState(s.a, static_cast<D3DTEXTURESTAGESTATETYPE>(s.b), s.value);
            break;
        case 3:
            device_->SetTexture(s.a, static_cast<IDirect3DBaseTexture9*>(s.object));
            break;
        case 4:
            device_->SetVertexShader(static_cast<IDirect3DVertexShader9*>(s.object));
            break;
        case 5:
            device_->SetPixelShader(static_cast<IDirect3DPixelShader9*>(s.object));
            break;
        case 6:
            device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(s.a), &s.matrix);
            break;
        }
        // Released after the Set call, so the object is still alive while it is handed back to the
        // device. A slot that was empty is restored with null and has nothing to release.
        if (s.object)
            s.object->Release();
        s.object = nullptr;
    }
    saved_.clear();
}

HRESULT D3DXEffectImpl::Begin(UINT* pPasses, DWORD Flags)
{
    // Begin cannot be nested, and an effect without techniques is refused here.
    if (begun_ || current_ >= static_cast<int>(src_->techniques.size()))
        return kInvalidCall;
    size_t t = static_cast<size_t>(current_);
    // Programs are linked here at the latest; a technique that cannot run still begins, and its
    // passes then fail, as Direct3D's do.
    for (size_t p = 0; p < runtime_[t].size(); ++p)
        preparePass(t, p);
    beginFlags_ = Flags;
    // The saving has to follow preparePass, which fills in the resolved states that saveStates
    // walks through, and has to come before any pass is applied.
    saveStates(t);
    begun_ = true;
    activePass_ = -1;
    if (pPasses)
        *pPasses = static_cast<UINT>(runtime_[t].size());
    return S_OK;
}

// Picks between the constant and the dynamic value. Object states carry their texture, sampler or
// matrix in param and have no number to read, so they skip dynamicValue.
DWORD D3DXEffectImpl::stateValue(const ResolvedState& s) const
{
    return (s.param || !s.expression.empty()) && s.info.form != ValueForm::Object ? dynamicValue(s) : s.value;
}

DWORD D3DXEffectImpl::dynamicValue(const ResolvedState& s) const
{
    // The expression is evaluated again from the parameters' present values; if that fails, the
    // stored value is used.
    if (!s.expression.empty()) {
        const StateInfo info = s.info;
        auto names = [info](const std::string& n, double& x) {
            DWORD d = 0;
            if (!enumValue(info, n, d))
                return false;
            x = d;
            return true;
        };
        std::vector<double> numbers;
        if (!evaluateExpression(s.expression, *src_, numbers, nullptr, names))
            return s.value;
        return numbersToDword(s.info, numbers.data(), numbers.size());
    }
    const EffectParameter& p = *s.param;
    double v[4] = {0, 0, 0, 0};
    // At most four components are read, enough for a float4 given to a colour state; a scalar
    // gives n = 1.
    uint32_t n = std::min<uint32_t>(p.rows * p.columns, 4);
    for (uint32_t i = 0; i < n; ++i) {
        // The bytes are copied out by memcpy since the storage is a plain byte buffer. Types other
        // than float are read as 32-bit integers.
        const uint8_t* at = p.valuePtr() + i * 4;
        if (p.type == D3DXPT_FLOAT) {
            float f;
            std::memcpy(&f, at, 4);
            v[i] = f;
        } else {
            int32_t x;
            std::memcpy(&x, at, 4);
            v[i] = x;
        }
    }
    return numbersToDword(s.info, v, n);
}

// Sends one resolved state to the device. applyPass calls it for the whole list, CommitChanges for
// the states whose parameters changed.
void D3DXEffectImpl::applyState(const ResolvedState& s)
{
    DWORD value = stateValue(s);
    switch (s.info.kind) {
    case StateKind::Render:
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.info.number), value);
        break;
    case StateKind::Sampler:
        device_->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(s.info.number), value);
        break;
    case StateKind::TextureStage:
        device_->SetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.info.number), value);
        break;
    case StateKind::Texture:
        // Textures live in the root parameter's objects and a parameter finds its own through
        // objectSlot, so this also works for a texture that is a member of a struct.
        device_->SetTexture(s.index, s.param ? static_cast<IDirect3DBaseTexture9*>(s.param->root->objects[s.param->objectSlot])
                                             : nullptr);
        break;
    case StateKind::SamplerBinding: {
        if (!s.param)
            break;
        for (size_t i = 0; i < src_->parameters.size(); ++i)
            if (src_->parameters[i].get() == s.param) {
                const SamplerRuntime& sm = samplers_[i];
                IDirect3DBaseTexture9* tex =
                    sm.texture ? static_cast<IDirect3DBaseTexture9*>(sm.texture->root->objects[sm.texture->objectSlot])
                               : nullptr;
                device_->SetTexture(s.index, tex);
                for (const auto& st : sm.states)
                    device_->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(st.info.number), stateValue(st));
            }
        break;
    }
    case StateKind::Transform:
        if (s.param) {
            D3DMATRIX m{};
            // The parameter's cells are packed row after row without padding: in a 4x4 matrix, row
            // 1 column 2 is at byte (1 * 4 + 2) * 4 = 24.
            for (uint32_t r = 0; r < s.param->rows; ++r)
                for (uint32_t c = 0; c < s.param->columns; ++c)
                    std::memcpy(&m.m[r][c], s.param->valuePtr() + (r * s.param->columns + c) * 4, 4);
            device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(s.info.number + s.index), &m);
        }
        break;
    default:
        break;
    }
}

// Binds the texture and sampler states for each unit the shader samples. With changed null every
// unit is set, as when a pass begins; otherwise units that none of the listed parameters touch are
// skipped.
void D3DXEffectImpl::applySamplers(const ShaderRuntime& sr, bool vertex, const std::vector<uint32_t>* changed)
{
    for (size_t i = 0; i < sr.shader.samplers.size(); ++i) {
        uint32_t sp = sr.shader.samplerParameters[i];
        const SamplerRuntime& sm = samplerFor(sp, sr.shader.samplers[i].second);
        if (changed) {
            bool hit = false;
            for (uint32_t c : *changed) {
                // A unit is hit when its sampler parameter or the texture behind it changed.
                // Comparing the texture's root catches changes made through a member or element.
                hit = hit || c == sp || (sm.texture && src_->parameters[c].get() == sm.texture->root);
                for (const auto& st : sm.states)
                    for (const EffectParameter* r : st.reads)
                        hit = hit || src_->parameters[c].get() == r->root;
            }
            if (!hit)
                continue;
        }
        DWORD stage = sr.shader.samplers[i].second + (vertex ? kVertexSamplerBase : 0);
        IDirect3DBaseTexture9* tex =
            sm.texture ? static_cast<IDirect3DBaseTexture9*>(sm.texture->root->objects[sm.texture->objectSlot]) : nullptr;
        device_->SetTexture(stage, tex);
        for (const auto& st : sm.states)
            device_->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(st.info.number), stateValue(st));
    }
}

// Copies parameter values into the stage's register shadow and sends one contiguous range. With
// onlyParams null the whole file goes out; a partial upload depends on that earlier full one,
// because unchanged registers inside its range are sent again from the shadow.
void D3DXEffectImpl::uploadConstants(ShaderRuntime& sr, bool vertex, const std::vector<uint32_t>* onlyParams)
{
    if (!sr.present || sr.registers.empty())
        return;
    // The range starts out inverted, lowest above highest, so that "nothing written" can be told
    // apart from "register 0 written".
    size_t lowest = sr.registers.size(), highest = 0;
    const size_t limit = sr.registers.size() * 4;  // bytes
    auto writeLeaf = [&](const ConstantLeaf& leaf) {
        const EffectParameter& root = *src_->parameters[leaf.parameter];
        for (uint32_t r = 0; r < leaf.rows; ++r)
            for (uint32_t c = 0; c < leaf.columns; ++c) {
                // The destination is a byte offset. With a stride of 16, row 1 column 2 goes to
                // offset 24 from the start in the plain matrix layout, and to 2 * 16 + 1 * 4 = 36
                // when spvRowMajor swaps the roles. Vectors and scalars are packed without a
                // stride.
                size_t dst = leaf.isMatrix ? (leaf.spvRowMajor ? leaf.dstOffset + c * leaf.matrixStride + r * 4
                                                               : leaf.dstOffset + r * leaf.matrixStride + c * 4)
                                           : leaf.dstOffset + (r * leaf.columns + c) * 4;
                // Cells that would fall outside the register shadow or the parameter's data are
                // left out, so neither buffer is overrun and the shadow keeps its earlier value
                // there.
                if (dst + 4 > limit || leaf.srcOffset + (r * leaf.columns + c + 1) * 4 > root.data.size())
                    continue;
                // A float takes 4 bytes and a register 16: byte 36 is float 9 of the shadow and
                // lies in register 2.
                sr.registers[dst / 4] = leafValue(root, leaf, r * leaf.columns + c);
                lowest = std::min(lowest, dst / 16);
                highest = std::max(highest, dst / 16);
            }
    };
    if (onlyParams) {
        for (uint32_t p : *onlyParams)
            if (p < sr.leavesByParameter.size())
                for (size_t l : sr.leavesByParameter[p])
                    writeLeaf(sr.shader.constants[l]);
    } else {
        for (const auto& leaf : sr.shader.constants)
            writeLeaf(leaf);
        // A full upload sends every register, including those no constant covers, so values left
        // by a previous shader do not show through.
        lowest = 0;
        highest = sr.shader.registerCount - 1;
    }
    // Reached when the changed parameters feed no constants of this stage, for instance a texture,
    // or one read just by the other stage.
    if (lowest > highest)
        return;
    const float* from = sr.registers.data() + lowest * 4;
    // One call covers the whole span: changes in registers 2 and 6 send 5 registers, 2 to 6.
    UINT count = static_cast<UINT>(highest - lowest + 1);
    if (vertex)
        device_->SetVertexShaderConstantF(static_cast<UINT>(lowest), from, count);
    else
        device_->SetPixelShaderConstantF(static_cast<UINT>(lowest), from, count);
}

HRESULT D3DXEffectImpl::BeginPass(UINT Pass)
{
    // Requires Begin, and EndPass after any earlier pass.
    if (!begun_ || activePass_ >= 0)
        return kInvalidCall;
    size_t t = static_cast<size_t>(current_);
    if (Pass >= runtime_[t].size())
        return kInvalidCall;
    // Begin already tried to prepare the pass; this returns the kept verdict, so a pass that
    // cannot run fails here without touching the device.
    if (!preparePass(t, Pass))
        return kInvalidCall;
    applyPass(selectRuntime(runtime_[t][Pass]));
    activePass_ = static_cast<int>(Pass);
    return S_OK;
}

// Evaluates the index of a shader array from the parameters' present values. An expression that
// fails, or gives infinity or NaN, selects element 0.
int D3DXEffectImpl::variantIndex(const PassRuntime& rt) const
{
    std::vector<double> index;
    if (rt.variants.empty() || !evaluateExpression(rt.variantIndex, *src_, index) || !std::isfinite(index[0]))
        return 0;
    // Past either end, the nearest element.
    double last = static_cast<double>(rt.variants.size() - 1);
    // Rounded down and clamped: with 4 variants, 2.7 gives 2, -3 gives 0 and 9 gives 3.
    return static_cast<int>(std::clamp(std::floor(index[0]), 0.0, last));
}

PassRuntime& D3DXEffectImpl::selectRuntime(PassRuntime& base)
{
    if (base.variants.empty())
        return base;
    // The choice is remembered so that CommitChanges can notice when the index moves to another
    // element.
    base.activeVariant = variantIndex(base);
    return *base.variants[static_cast<size_t>(base.activeVariant)];
}

// Sends everything the pass needs, whatever the device held before. The samplers follow the pass's
// states, so on a stage that both of them set, the shader's sampler block has the last word.
void D3DXEffectImpl::applyPass(PassRuntime& rt)
{
    for (const auto& s : rt.states)
        applyState(s);
    device_->SetVertexShader(rt.vsObject);
    device_->SetPixelShader(rt.psObject);
    applySamplers(rt.vs, true, nullptr);
    applySamplers(rt.ps, false, nullptr);
    uploadConstants(rt.vs, true, nullptr);
    uploadConstants(rt.ps, false, nullptr);
    // Noting the versions after the full send makes this the baseline: CommitChanges will treat
    // later changes, and nothing earlier, as news.
    for (uint32_t p : rt.usedParameters)
        rt.seenVersion[p] = src_->parameters[p]->version;
}

HRESULT D3DXEffectImpl::CommitChanges()
{
    if (!begun_ || activePass_ < 0)
        return kInvalidCall;
    PassRuntime& base = runtime_[static_cast<size_t>(current_)][static_cast<size_t>(activePass_)];
    // The variant is checked before the versions, because a new element means different shaders,
    // registers and sampler units, for which a partial update would not do. An index that changes
    // but lands on the same element falls through to the partial path.
    if (!base.variants.empty() && variantIndex(base) != base.activeVariant) {
        applyPass(selectRuntime(base));  // another element of the shader array: the whole pass again
        return S_OK;
    }
    PassRuntime& rt = base.variants.empty() ? base : *base.variants[static_cast<size_t>(base.activeVariant)];
    std::vector<uint32_t> changed;
    for (uint32_t p : rt.usedParameters) {
        uint64_t v = src_->parameters[p]->version;
        // Versions are compared, not values: setting a parameter to what it already held still
        // counts as a change if its version was raised.
        if (rt.seenVersion[p] != v) {
            rt.seenVersion[p] = v;
            changed.push_back(p);
        }
    }
    if (changed.empty())
        return S_OK;
    uploadConstants(rt.vs, true, &changed);
    uploadConstants(rt.ps, false, &changed);
    applySamplers(rt.vs, true, &changed);
    applySamplers(rt.ps, false, &changed);
    for (const auto& s : rt.states) {
        // Constant states cannot have changed since the pass was applied, so they are skipped.
        if (!s.param && s.reads.empty())
            continue;
        bool hit = false;
        for (uint32_t c : changed) {
            hit = hit || (s.param && src_->parameters[c].get() == s.param->root);
            for (const EffectParameter* r : s.reads)
                hit = hit || src_->parameters[c].get() == r->root;
        }
        // The flag gathers all matches first, so a state that reads two changed parameters is
        // applied once.
        if (hit)
            applyState(s);
    }
    return S_OK;
}

HRESULT D3DXEffectImpl::EndPass()
{
    if (!begun_ || activePass_ < 0)
        return kInvalidCall;
    // Nothing is undone here. The pass's states stay on the device until another pass overwrites
    // them or End restores the saved ones.
    activePass_ = -1;
    return S_OK;
}

HRESULT D3DXEffectImpl::End()
{
    if (!begun_)
        return kInvalidCall;
    // Also closes a pass that is still active, so End may be called without a matching EndPass.
    activePass_ = -1;
    begun_ = false;
    restoreStates();
    return S_OK;
}

HRESULT D3DXEffectImpl::GetDevice(LPDIRECT3DDEVICE9* ppDevice)
{
    if (!ppDevice)
        return kInvalidCall;
    *ppDevice = device_;
    // The caller receives its own reference and must release it.
    if (device_)
        device_->AddRef();
    return S_OK;
}

HRESULT D3DXEffectImpl::OnLostDevice()
{
    // The GL objects live as long as the device's context, which survives a reset; nothing of
    // the effect sits in the default pool.
    return S_OK;
}

HRESULT D3DXEffectImpl::OnResetDevice()
{
    // Nothing to rebuild: the next BeginPass sends states, shaders, textures and constants in
    // full.
    return S_OK;
}

} // namespace bxfx
