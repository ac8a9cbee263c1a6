// The effect-script interpreter: the script parser and the frame's run of the effect stack.
#include "engine/scene/CDXSASScriptInterpreter.h"

#include <cmath>

#include "engine/render/CEffectWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASUtility.h"

// Turns effect script text into command lists and runs them over the stack of enabled scene
// effects. ParseScript builds a script from text; RunScript collects the effects, stacks an
// instruction pointer for the last one's global script and hands over to ExecuteScript. That
// method works on the top of m_calls and recurses through PushAndRun for technique, pass and lower
// effect scripts, each run popping its own pointer through PopCall. Position, loop state and pass
// number belong to one pointer, while the effect stack, call stack and clear values are shared by
// the nested runs.
int32_t ReadDXSASIndex(const char* text);

namespace {

// Non-empty pieces of text between separators.
std::vector<std::string> Pieces(const std::string& text, char separator)
{
    // With ';' the text "a;;b;" gives "a" and "b", so doubled or trailing separators cost nothing.
    // An empty text gives an empty list, which is why ParseScript checks for no parts before it
    // reads the front one.
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        // npos has to become the text's length here: npos + 1 wraps to 0 and the scan would start
        // over without end. With the length, start ends up one past it and the loop stops.
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Every piece, empty ones included.
std::vector<std::string> AllPieces(const std::string& text, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

CDXSASScriptInstructionPointer::CDXSASScriptInstructionPointer() = default;
// Goes through SetScript so that the reference the pointer holds on its script is dropped in one
// place.
CDXSASScriptInstructionPointer::~CDXSASScriptInstructionPointer() { SetScript(nullptr); }
void CDXSASScriptInstructionPointer::SetScript(CDXSASScript* script)
{
    // The new script gains its reference before the old one loses its own. If both are the same
    // object held only by this pointer, the other order would destroy it before it is stored
    // again.
    if (script) script->AddRef();
    if (m_script) m_script->Release();
    m_script = script;
}

CDXSASScriptInterpreter::CDXSASScriptInterpreter() = default;

CDXSASScriptInterpreter::~CDXSASScriptInterpreter()
{
    // Both stacks own one reference per entry. Pointers are normally popped by the run that used
    // them, so the loop below covers whatever is still stacked.
    ReleaseEffects();
    for (CDXSASScriptInstructionPointer* pointer : m_calls) pointer->Release();
    m_calls.clear();
}

// Gives back the reference RunScript kept for each stacked effect. The effects of one run stay
// held until the next run begins or the interpreter is destroyed.
void CDXSASScriptInterpreter::ReleaseEffects()
{
    for (CDXSASEffect* effect : m_effects) effect->Release();
    m_effects.clear();
}

// Builds a script whose commands are still unresolved: parameters, techniques and numbers are
// looked up by Update when the script runs. The caller receives the creation reference of the
// script and has to release it. A null return means a bad argument, a failed creation, a selector
// without options or a command that could not be created.
CDXSASScript* CDXSASScriptInterpreter::ParseScript(CDXSASEngine* engine, const char* text, CEffectWrapper* wrapper,
                                                   int32_t technique)
{
    if (!engine) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Invalid engine passed to ParseScript");
        return nullptr;
    }
    if (!text || !*text) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: ParseScript received invalid parameters");
        return nullptr;
    }
    CDXSASScript* script = CreateDXSASScript();
    if (!script) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: ParseScript failed to create script");
        return nullptr;
    }
    std::string clean;
    // Line ends are dropped rather than turned into separators, so a statement may run over
    // several lines and only ';' ends it. Spaces and tabs stay and become part of names and
    // values.
    for (const char* c = text; *c; ++c)
        if (*c != '\r' && *c != '\n') clean += *c;
    std::vector<CDXSASScriptCommand*> commands;
    // Shared exit for errors inside the statement loop. The commands built so far are still owned
    // by the local list, not by the script, so both have to be released.
    auto fail = [&] {
        for (CDXSASScriptCommand* command : commands) command->Release();
        script->Release();
        return nullptr;
    };
    for (const std::string& statement : Pieces(clean, ';')) {
        const std::vector<std::string> parts = Pieces(statement, '=');
        if (parts.empty()) continue;
        std::string name = parts.front();
        // A statement without '=' has an empty value. With more than one '=' the last piece
        // counts: "a=b=c" gives the name "a" and the value "c".
        const std::string value = parts.size() > 1 ? parts.back() : std::string();
        int32_t index = 0;
        // Splits a trailing number off the name: "RenderColorTarget1" becomes "RenderColorTarget"
        // with index 1. The name is cut at its first digit, so nothing after that digit takes part
        // in the command lookup. Without a digit the index stays 0.
        const size_t digit = name.find_first_of("0123456789");
        if (digit != std::string::npos) {
            index = ReadDXSASIndex(name.c_str() + digit);
            name.erase(digit);
        }
        std::string selector;
        std::vector<std::string> options;
        const std::vector<std::string> choices = AllPieces(value, '?');
        // The first non-empty piece is the selector; each further piece holds options.
        size_t first = 0;
        while (first < choices.size() && choices[first].empty()) ++first;
        // A selector exists only if another piece follows it. "sel?a:b" gives the selector "sel"
        // and the options "a" and "b", from which EvaluateChoice later picks by the selector
        // parameter's value. "sel?" leaves the option list empty and fails the whole parse.
        if (first < choices.size() && first + 1 < choices.size()) {
            selector = choices[first];
            for (size_t i = first + 1; i < choices.size(); ++i) {
                for (std::string& option : Pieces(choices[i], ':')) options.push_back(std::move(option));
                if (options.empty()) {
                    WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: No options specified in the following command: %s=%s",
                                         name.c_str(), value.c_str());
                    return fail();
                }
            }
        } else {
            // A plain value such as "Color" becomes the single option with no selector. A missing
            // value becomes one empty option, so the option list of a command is not empty in
            // either branch.
            options.push_back(first < choices.size() ? choices[first] : std::string());
        }
        int32_t type = GetDXSASScriptCommandTypeFromString(name.c_str());
        DXSASCommandUpdateFunction update = nullptr;
        DXSASCommandExecuteFunction execute = nullptr;
        // User-defined names are searched only when the built-in table does not know the name, so
        // they cannot replace a built-in command. The first match that ignores case wins. The name
        // has already lost its digits here, so a registered name containing a digit does not
        // match.
        if (type == kDXSASUnknownCommand) {
            for (uint32_t i = 0; i < engine->GetUserDefinedCommandCount(); ++i) {
                if (DXSASEqualNoCase(engine->GetUserDefinedCommandNameByIndex(i), name.c_str())) {
                    type = kDXSASUserDefined;
                    update = engine->GetUserDefinedCommandUpdateFunctionByIndex(i);
                    execute = engine->GetUserDefinedCommandExecuteFunctionByIndex(i);
                    break;
                }
            }
        }
        CDXSASScriptCommand* command = CreateDXSASScriptCommand(type, wrapper, technique);
        if (!command) {
            DebugTrace("CDXSASScriptInterpreter WARNING: Unknown command type: %s", name.c_str());
            WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to allocate new command handler: out of memory or "
                                 "unrecognized command type");
            return fail();
        }
        command->SetSelector(selector);
        command->SetOptions(std::move(options));
        command->SetIndex(index);
        // The cast relies on the factory creating a CDXSASScriptUserDefined for this type; the two
        // functions live only in that class.
        if (type == kDXSASUserDefined) static_cast<CDXSASScriptUserDefined*>(command)->SetFunctions(update, execute);
        command->MarkForUpdate();
        commands.push_back(command);
    }
    // The list's references go to the script with the move, so the commands are not released here
    // as they are in fail.
    script->SetCommands(std::move(commands));
    return script;
}

// Runs one frame's scripts for the scene. The result is 0 when there is no enabled scene effect or
// the setup fails. It is 1 once the outermost script has been started, even if a command stopped
// that script early, since the result of ExecuteScript is not passed on.
int32_t CDXSASScriptInterpreter::RunScript(CScene* scene, CDXSASEngine* engine)
{
    if (!scene) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: scene was NULL in RunScript");
        return 0;
    }
    if (!engine) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: RunScript failed because DXSAS Engine was NULL");
        return 0;
    }
    ReleaseEffects();
    for (uint32_t i = 0; i < engine->GetEffectCount(); ++i) {
        // Each non-null effect arrives with a reference. The stack keeps it for the effects it
        // takes, and the others are released at once.
        CDXSASEffect* effect = engine->GetEffectByIndex(i);
        if (!effect) continue;
        const int32_t scriptClass = effect->GetScriptClass();
        if (effect->IsEnabled() && (scriptClass == kDXSASClassScene || scriptClass == kDXSASClassSceneOrObject))
            m_effects.push_back(effect);
        else
            effect->Release();
    }
    if (m_effects.empty()) return 0;
    // The effect with the highest index is the outermost one and runs first. Those below it get
    // their turn only when a script reaches a ScriptExternal command.
    CDXSASEffect* outermost = m_effects.back();
    if (!outermost) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Top of effect stack was NULL");
        return 0;
    }
    // A reference besides the stack's, so that this pointer stays valid until the end of the
    // method. Each return below has to release it.
    outermost->AddRef();
    engine->ResetTargets();
    engine->PreEffectRender(scene, outermost);
    CDXSASScriptInstructionPointer* pointer = CreateDXSASScriptInstructionPointer();
    if (!pointer) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to allocate new instruction pointer - Out of memory");
        outermost->Release();
        return 0;
    }
    CDXSASScript* global = outermost->GetGlobalScript();
    if (!global) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get global script for first DXSAS effect in RunScript");
        pointer->Release();
        outermost->Release();
        return 0;
    }
    // The position is an index into m_effects: with three effects the run starts at 2, and
    // ScriptExternal moves on to 1 and then 0.
    pointer->effectPosition = static_cast<int32_t>(m_effects.size()) - 1;
    pointer->SetScript(global);
    // SetScript has taken its own reference, so the one from GetGlobalScript can go.
    global->Release();
    m_calls.push_back(pointer);   // the factory's reference
    ExecuteScript(scene, engine);
    engine->ResetTargets();
    engine->ClearResetPulse();
    outermost->Release();
    return 1;
}

// Releases the top pointer and hands the given result through, so a command can leave its script
// with "return PopCall(0)". The release may destroy the pointer and with it the hold on its
// script, so neither may be touched afterwards.
int32_t CDXSASScriptInterpreter::PopCall(int32_t result)
{
    if (!m_calls.empty()) {
        m_calls.back()->Release();
        m_calls.pop_back();
    }
    return result;
}

// Takes over the caller's reference to the pointer in both outcomes: it is released here when the
// stack is full, otherwise by the PopCall that ends the run. Callers must not release it after
// this call.
int32_t CDXSASScriptInterpreter::PushAndRun(CDXSASScriptInstructionPointer* pointer, CScene* scene,
                                            CDXSASEngine* engine)
{
    if (m_calls.size() >= kMaxNesting) {
        // A script that names its own technique (or a long chain) stops here, not on the stack.
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Scripts nested deeper than %ld in ExecuteScript",
                             static_cast<long>(kMaxNesting));
        pointer->Release();
        return 0;
    }
    m_calls.push_back(pointer);
    return ExecuteScript(scene, engine);
}

// Runs the script of the top pointer to its end and pops that pointer, whether the script succeeds
// or fails. Only the argument and stack checks at the start return without popping. A nested run
// removes its own pointer before it returns, so the caller's pointer is on top again when its loop
// goes on.
int32_t CDXSASScriptInterpreter::ExecuteScript(CScene* scene, CDXSASEngine* engine)
{
    if (!scene) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Scene was NULL in ExecuteScript");
        return 0;
    }
    if (!engine) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: DXSAS engine was NULL in ExecuteScript");
        return 0;
    }
    if (m_calls.empty() || !m_calls.back()) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get valid instruction pointer from call stack in ExecuteScript");
        return 0;
    }
    // Keeps the object's address, not a reference to the vector's element: a nested push may move
    // the vector's storage, but the pointer object stays where it is.
    CDXSASScriptInstructionPointer* ip = m_calls.back();
    if (ip->effectPosition < 0 || static_cast<size_t>(ip->effectPosition) >= m_effects.size()) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get DXSAS effect at position %ld - out of bounds",
                             static_cast<long>(ip->effectPosition));
        return PopCall(0);
    }
    CDXSASEffect* dxsasEffect = m_effects[static_cast<size_t>(ip->effectPosition)];
    if (!dxsasEffect) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get valid DXSAS effect at position %ld from effect stack in ExecuteScript",
                             static_cast<long>(ip->effectPosition));
        return PopCall(0);
    }
    CEffectWrapper* wrapper = dxsasEffect->GetEffectWrapper();
    IGFXEffect* effect = wrapper && wrapper->IsLoaded() ? wrapper->GetEffect(false) : nullptr;
    if (!effect) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get effect from effect wrapper in ExecuteScript");
        return PopCall(0);
    }
    CDXSASScript* script = ip->GetScript();
    while (script && ip->instruction != script->GetCommandCount()) {
        CDXSASScriptCommand* command = script->PeekCommand(ip->instruction);
        if (!command) {
            WriteDebugLogMessage("DXSASScriptInterpreter ERROR: Failed to get current instruction %ld from instruction pointer in ExecuteScript",
                                 static_cast<long>(ip->instruction));
            return PopCall(0);
        }
        // Advances before the command runs, so LoopByCount can store the first command of its body
        // and LoopEnd can overwrite the position with a jump back.
        ++ip->instruction;
        // Update comes before the skip test below, so commands in a loop body that is being
        // skipped are resolved as well, and one that cannot be resolved still ends the script.
        if (!command->Update()) {
            WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to update command handler in ExecuteScript");
            return PopCall(0);
        }
        const int32_t type = command->GetType();
        // A loop with count 0 has a start but nothing remaining, so its body is passed over until
        // LoopEnd closes it.
        if (ip->loopStart != -1 && ip->loopRemaining == 0 && type != kDXSASLoopEnd) continue;
        switch (type) {
        case kDXSASLoopByCount:
            // loopRemaining counts down while loopCount keeps the total. If LoopByCount is command
            // 2, the instruction is already 3 and becomes the loop start. The pointer has room for
            // one loop; a technique or pass script has its own pointer and so its own loop.
            ip->loopRemaining = command->GetValue();
            ip->loopCount = command->GetValue();
            ip->loopStart = static_cast<int32_t>(ip->instruction);
            break;
        case kDXSASLoopGetCount:
        case kDXSASLoopGetIndex: {
            const bool count = type == kDXSASLoopGetCount;
            if (!command->GetParameter()) {
                WriteDebugLogMessage(count ? "CDXSASScriptInterpreter ERROR: Failed to get parameter handle for LoopGetCount command in ExecuteScript"
                                           : "CDXSASScriptInterpreter ERROR: Failed to get parameter handle for LoopGetIndex command in ExecuteScript");
                return PopCall(0);
            }
            // LoopGetIndex writes the rounds still to go, not the rounds done: a loop of 3 yields
            // 3, 2 and 1, while LoopGetCount yields 3 each time.
            SetIntegerParam(effect, command->GetParameter(), count ? ip->loopCount : ip->loopRemaining);
            // The parameter just written may be the selector of other commands. They keep what
            // they resolved until marked, so without this they would go on using the choice of the
            // previous round.
            dxsasEffect->MarkScriptsForUpdate();
            break;
        }
        case kDXSASLoopEnd:
            if (ip->loopStart == -1) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: LoopEnd command called before loop was started in ExecuteScript");
                return PopCall(0);
            }
            // With a count of 3 the remaining value goes to 2 and 1, jumping back each time, and
            // then to 0, which closes the loop after three rounds. A skipped loop goes from 0 to
            // -1 and closes too, which is why the test is "less than 1" and the value is set back
            // to 0.
            if (--ip->loopRemaining < 1) {
                ip->loopStart = -1;
                ip->loopRemaining = 0;
            } else {
                ip->instruction = static_cast<uint32_t>(ip->loopStart);
            }
            break;
        case kDXSASRenderColorTarget: {
            CDXSASTexture* texture = dxsasEffect->GetDXSASTexture(command->GetParameter());
            // The index is the number cut from the command's name, so "RenderColorTarget1" sets
            // target 1; a negative one is raised to 0. A null texture is passed on to the engine
            // as it is.
            engine->ScriptCommandSetColorTarget(static_cast<uint32_t>(std::max(command->GetIndex(), 0)), texture);
            if (texture) texture->Release();
            float width = 0.0f, height = 0.0f;
            // Read after the target has been set, so the effect's viewport size parameters receive
            // the size that goes with the new target.
            engine->GetViewportSize(&width, &height);
            const float size[2] = {width, height};
            for (CDXSASParamInfo* info : dxsasEffect->GetViewportSizeParams())
                if (info->GetParameter() && FAILED(info->GetParameter()->SetFloatArray(size, 2))) {
                    WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to set vector for viewportpixelsize for RenderColorTarget command in ExecuteScript");
                    return PopCall(0);
                }
            break;
        }
        case kDXSASRenderDepthStencilTarget: {
            CDXSASTexture* texture = dxsasEffect->GetDXSASTexture(command->GetParameter());
            // Without a texture the engine is given a null depth surface. Surface and texture each
            // carry a reference that is dropped once the engine has been called.
            CSurfaceWrapper* depth = texture ? texture->GetDepthStencilSurface() : nullptr;
            engine->ScriptCommandSetDepthTarget(depth);
            if (depth) depth->Release();
            if (texture) texture->Release();
            break;
        }
        case kDXSASRenderPort:
            DebugTrace("CDXSASScriptInterpreter WARNING: RenderPort command is not implemented");
            break;
        case kDXSASTechnique: {
            IGFXEffectTechnique* technique = command->GetTechniqueValue();
            // Has to happen before the nested script runs: a Pass command in it finds its pass
            // through the effect's current technique.
            dxsasEffect->SetCurrentTechnique(technique);
            CDXSASScriptInstructionPointer* next = CreateDXSASScriptInstructionPointer();
            if (!next) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to allocate new instruction pointer for technique script in ExecuteScript - out of memory");
                return PopCall(0);
            }
            CDXSASScript* nested = dxsasEffect->GetTechniqueScript(technique);
            if (!nested) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get technique script for Technique command in ExecuteScript");
                next->Release();
                return PopCall(0);
            }
            next->SetScript(nested);
            nested->Release();
            next->effectPosition = ip->effectPosition;
            // The nested script starts with the caller's pass number, so a Draw in it works if a
            // pass was already chosen. A pass chosen inside stays in the nested pointer and does
            // not come back.
            next->pass = ip->pass;
            // The result is not looked at: a nested script that fails ends only itself, and this
            // one goes on with its next command.
            PushAndRun(next, scene, engine);
            break;
        }
        case kDXSASPass: {
            // Stored in this pointer as well as copied to the nested one, so a Draw that follows
            // in this script uses the same pass.
            ip->pass = command->GetValue();
            CDXSASScriptInstructionPointer* next = CreateDXSASScriptInstructionPointer();
            if (!next) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to allocate new instruction pointer for pass script - out of memory");
                return PopCall(0);
            }
            IGFXEffectTechnique* technique = dxsasEffect->GetCurrentTechnique();
            // A missing technique or a negative number gives a null pass, which is still handed to
            // GetPassScript; the check on the script it returns decides whether the command fails.
            IGFXEffectPass* pass = technique && ip->pass >= 0 ? technique->GetPass(static_cast<uint32_t>(ip->pass), true) : nullptr;
            CDXSASScript* nested = dxsasEffect->GetPassScript(technique, pass);
            if (pass) pass->Release();
            if (!nested) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get pass script for Pass command in ExecuteScript");
                next->Release();
                return PopCall(0);
            }
            next->SetScript(nested);
            nested->Release();
            next->effectPosition = ip->effectPosition;
            next->pass = ip->pass;
            PushAndRun(next, scene, engine);
            break;
        }
        case kDXSASDraw: {
            if (ip->pass == -1) {
                DebugTrace("CDXSASScriptInterpreter WARNING: Draw command called before pass number was established. Ignoring command.");
                break;
            }
            // The technique comes from the index given to the command when it was created, not
            // from the effect's current technique. The index is checked against the effect's
            // technique count before it is narrowed to 32 bits.
            const intptr_t index = command->GetExtra();
            GFXEffectDesc desc{};
            IGFXEffectTechnique* technique =
                SUCCEEDED(effect->GetDesc(&desc)) && index >= 0 && index < static_cast<intptr_t>(desc.techniques)
                    ? effect->GetTechnique(static_cast<uint32_t>(index))
                    : nullptr;
            if (!technique) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Could not get technique from the effect for the Draw command in ExecuteScript");
                return PopCall(0);
            }
            if (FAILED(technique->Begin(script->GetSaveStateFlags()))) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to begin effect for Draw command in ExecuteScript");
                technique->Release();
                return PopCall(0);
            }
            // From here on every way out ends what was begun: a technique left begun would make
            // the effect's next begin fail.
            IGFXEffectPass* pass = ip->pass >= 0 && static_cast<uint32_t>(ip->pass) < technique->GetPassCount()
                                       ? technique->GetPass(static_cast<uint32_t>(ip->pass), true)
                                       : nullptr;
            if (!pass) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Invalid pass number %ld used for Draw command in ExecuteScript",
                                     static_cast<long>(ip->pass));
                technique->End();
                technique->Release();
                return PopCall(0);
            }
            if (FAILED(pass->BeginPass())) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to begin pass %ld for Draw command in ExecuteScript",
                                     static_cast<long>(ip->pass));
                pass->Release();
                technique->End();
                technique->Release();
                return PopCall(0);
            }
            // The value resolved by Update picks what is drawn inside the begun pass: 1 the scene,
            // 2 the geometry, 3 the buffer quad. The value 4 draws nothing, and an unknown one
            // only leaves a trace, so the pass is ended normally in both cases.
            switch (command->GetValue()) {
            case 1: engine->RenderScene(); break;
            case 2: engine->DrawGeometry(); break;
            case 3: engine->RenderBufferQuad(); break;
            case 4: break;
            default:
                DebugTrace("CDXSASScriptInterpreter WARNING: Unrecofnized draw type specified for Draw command: %ld",
                           static_cast<long>(command->GetValue()));
                break;
            }
            // Both results are kept and tested only after pass and technique have been ended and
            // released, so a failed EndPass does not leave the technique begun.
            const HRESULT endPass = pass->EndPass();
            pass->Release();
            const HRESULT end = technique->End();
            technique->Release();
            if (FAILED(endPass)) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to end pass for Draw command in ExecuteScript");
                return PopCall(0);
            }
            if (FAILED(end)) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to end effect for Draw command in ExecuteScript");
                return PopCall(0);
            }
            break;
        }
        case kDXSASScriptExternal: {
            // The lowest effect has nothing beneath it, so the scene itself is drawn here. With
            // effects 2, 1 and 0 stacked, the global scripts nest in that order and the scene is
            // rendered from within the script of effect 0.
            if (ip->effectPosition == 0) {
                engine->RenderScene();
                break;
            }
            const size_t below = static_cast<size_t>(ip->effectPosition) - 1;
            CDXSASEffect* nextEffect = m_effects[below];
            CDXSASScript* global = nextEffect ? nextEffect->GetGlobalScript() : nullptr;
            CDXSASScriptInstructionPointer* next = global ? CreateDXSASScriptInstructionPointer() : nullptr;
            // A missing script or pointer skips only this command; unlike in the Technique and
            // Pass cases, the script goes on.
            if (!global) {
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to get global script for next DXSAS effect for ScriptExternal command in ExecuteScript");
                break;
            }
            if (!next) {
                global->Release();
                break;
            }
            next->SetScript(global);
            global->Release();
            next->effectPosition = static_cast<int32_t>(below);
            // The lower effect runs on a pushed render target set, and the pop follows whatever
            // the nested run returned. Keep the two paired, or the rest of this script would work
            // with the targets of the lower effect.
            engine->PushRenderTargetSet();
            engine->PreEffectRender(scene, nextEffect);
            PushAndRun(next, scene, engine);
            engine->PopRenderTargetSet();
            break;
        }
        case kDXSASClear: {
            // Stays 0 for an unrecognized clear type, so that case ends the script just as a
            // failed clear does.
            int32_t ok = 0;
            switch (command->GetValue()) {
            case 1:
                ok = engine->ScriptCommandClearColor(m_clearColor);
                if (!ok) WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to execute ClearColor command");
                break;
            case 2:
                ok = engine->ScriptCommandClearDepth(m_clearDepth);
                if (!ok) WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to execute ClearDepth command");
                break;
            case 3:
                ok = engine->ScriptCommandClearStencil(m_clearStencil);
                if (!ok) WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Failed to execute ClearStencil command");
                break;
            default:
                WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Unrecognized clear type specified in Clear command in ExecuteScript");
                break;
            }
            if (!ok) return PopCall(0);
            break;
        }
        case kDXSASClearSetColor:
            // The clear values are members of the interpreter, not of the pointer. They carry over
            // into nested scripts, back out of them and into the next run, until another command
            // sets them.
            for (int i = 0; i < 4; ++i) m_clearColor[i] = command->GetFloats()[i];
            break;
        case kDXSASClearSetDepth: m_clearDepth = command->GetFloats()[0]; break;
        case kDXSASClearSetStencil: {
            const float s = command->GetFloats()[0];
            // "s == s" is false for NaN, and the limit keeps the value inside the int32_t range,
            // since converting a float outside it is undefined. 1.9 becomes 1, while 3.0e9 and NaN
            // become 0.
            m_clearStencil = s == s && std::fabs(s) < 2.0e9f ? static_cast<int32_t>(s) : 0;
            break;
        }
        case kDXSASUserDefined: {
            CDXSASDrawManagerNode* node = engine->GetDrawManagerNode();
            // Execute returns nothing, so a user function that reports failure does not stop the
            // script. The node is released after the call, so the function has to add a reference
            // if it wants to keep it.
            static_cast<CDXSASScriptUserDefined*>(command)->Execute(wrapper, node);
            if (node) node->Release();
            break;
        }
        // These have no action at run time, but their Update has already run above and could have
        // ended the script.
        case kDXSASLoopByType: case kDXSASLoopUpdate: case kDXSASScriptSignature: case kDXSASGeometryList:
        case kDXSASHint:
            break;
        default:
            DebugTrace("CDXSASScriptInterpreter WARNING: Unknown command in ExecuteScript. Ignoring");
            break;
        }
    }
    return PopCall(1);
}
