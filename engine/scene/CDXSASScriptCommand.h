// The commands of effect scripts: one class per command kind, each resolving what it names
// (a parameter, a technique, a pass, a number) in Update and keeping it until marked again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CDrawManagerNode;
class CEffectWrapper;
class IGFXEffectParameter;
class IGFXEffectTechnique;

// A user-defined command's functions: update (non-zero success) and execute (option text, the
// running effect's wrapper, the engine's draw-manager node; non-zero success).
using DXSASCommandUpdateFunction = int32_t (*)();
using DXSASCommandExecuteFunction = int32_t (*)(const char* option, CEffectWrapper* effect, CDrawManagerNode* node);

// Command types: positions in the name table; 20 names no command, 21 a user-defined one.
enum DXSASCommandType : int32_t {
    kDXSASLoopByType = 0, kDXSASLoopByCount, kDXSASLoopGetCount, kDXSASLoopGetIndex, kDXSASLoopUpdate, kDXSASLoopEnd,
    kDXSASRenderColorTarget, kDXSASRenderDepthStencilTarget, kDXSASRenderPort, kDXSASTechnique, kDXSASPass, kDXSASDraw,
    kDXSASScriptSignature, kDXSASScriptExternal, kDXSASClear, kDXSASClearSetColor, kDXSASClearSetDepth,
    kDXSASClearSetStencil, kDXSASGeometryList, kDXSASHint, kDXSASUnknownCommand, kDXSASUserDefined,
};
// Case-insensitive; 20 for a null or unknown name.
int32_t GetDXSASScriptCommandTypeFromString(const char* name);

// The command holds a reference to its effect wrapper until it is destroyed.
class CDXSASScriptCommand : public CCoreRefCount {
public:
    CDXSASScriptCommand(int32_t type, CEffectWrapper* owner);
    ~CDXSASScriptCommand() override;
    CDXSASScriptCommand(const CDXSASScriptCommand&) = delete;
    CDXSASScriptCommand& operator=(const CDXSASScriptCommand&) = delete;

    int32_t GetType() const { return m_type; }
    CEffectWrapper* GetOwner() const { return m_owner; }   // no reference added
    // Resolves what the command names while it needs an update; non-zero success.
    virtual int32_t Update() { return 1; }

    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetIndex() const { return m_index; }
    void SetSelector(const std::string& selector) { m_selector = selector; }
    const std::string& GetSelector() const { return m_selector; }
    void SetOptions(std::vector<std::string> options) { m_options = std::move(options); }
    const std::vector<std::string>& GetOptions() const { return m_options; }
    void MarkForUpdate() { m_needsUpdate = 1; }
    int32_t NeedsUpdate() const { return m_needsUpdate; }
    intptr_t GetExtra() const { return m_extra; }

    // The option the selector parameter chooses; with index not -1 a trailing number is cut
    // off into *index. 1 chosen, 0 with its text.
    int32_t EvaluateChoice(int32_t* index, std::string* text);
    int32_t GetChoice(std::string* text);

    // What Update resolved.
    IGFXEffectParameter* GetParameter() const { return m_parameter; }     // no reference added
    IGFXEffectTechnique* GetTechniqueValue() const { return m_technique; }   // no reference added
    int32_t GetValue() const { return m_value; }
    const float* GetFloats() const { return m_floats; }

protected:
    // Looks the choice up as a parameter of the owner's effect (keepOnEmpty: an empty choice
    // keeps the previous parameter; lookUpEmpty: an empty name is looked up and fails).
    int32_t UpdateParameter(const char* className, bool keepOnEmpty, bool lookUpEmpty, const char* effectText,
                            const char* handleText);
    void SetParameter(IGFXEffectParameter* parameter);

    int32_t m_index = 0;
    int32_t m_type;
    std::vector<std::string> m_options;
    std::string m_selector;
    CEffectWrapper* m_owner;                  // one reference
    int32_t m_needsUpdate = 1;
    intptr_t m_extra = 0;
    IGFXEffectParameter* m_parameter = nullptr;    // one reference
    IGFXEffectTechnique* m_technique = nullptr;    // one reference
    int32_t m_value = 0;
    float m_floats[4] = {};
};

#define BX_DXSAS_COMMAND(Name)                                                                                        \
    class Name : public CDXSASScriptCommand {                                                                         \
    public:                                                                                                           \
        explicit Name(CEffectWrapper* owner);                                                                         \
        ~Name() override;                                                                                             \
        int32_t Update() override;                                                                                    \
    };
#define BX_DXSAS_COMMAND_EXTRA(Name)                                                                                  \
    class Name : public CDXSASScriptCommand {                                                                         \
    public:                                                                                                           \
        Name(CEffectWrapper* owner, intptr_t extra);                                                                  \
        ~Name() override;                                                                                             \
        int32_t Update() override;                                                                                    \
    };
BX_DXSAS_COMMAND(CDXSASScriptLoopByType)
BX_DXSAS_COMMAND(CDXSASScriptLoopByCount)
BX_DXSAS_COMMAND(CDXSASScriptLoopGetCount)
BX_DXSAS_COMMAND(CDXSASScriptLoopGetIndex)
BX_DXSAS_COMMAND(CDXSASScriptLoopUpdate)
BX_DXSAS_COMMAND(CDXSASScriptLoopEnd)
BX_DXSAS_COMMAND(CDXSASScriptRenderColorTarget)
BX_DXSAS_COMMAND(CDXSASScriptRenderDepthStencilTarget)
BX_DXSAS_COMMAND(CDXSASScriptRenderPort)
BX_DXSAS_COMMAND(CDXSASScriptTechnique)
BX_DXSAS_COMMAND_EXTRA(CDXSASScriptPass)
BX_DXSAS_COMMAND_EXTRA(CDXSASScriptDraw)
BX_DXSAS_COMMAND(CDXSASScriptScriptSignature)
BX_DXSAS_COMMAND(CDXSASScriptScriptExternal)
BX_DXSAS_COMMAND(CDXSASScriptClear)
BX_DXSAS_COMMAND(CDXSASScriptClearSetColor)
BX_DXSAS_COMMAND(CDXSASScriptClearSetDepth)
BX_DXSAS_COMMAND(CDXSASScriptClearSetStencil)
BX_DXSAS_COMMAND(CDXSASScriptGeometryList)
BX_DXSAS_COMMAND(CDXSASScriptHint)
#undef BX_DXSAS_COMMAND
#undef BX_DXSAS_COMMAND_EXTRA

class CDXSASScriptUserDefined : public CDXSASScriptCommand {
public:
    explicit CDXSASScriptUserDefined(CEffectWrapper* owner);
    ~CDXSASScriptUserDefined() override;
    int32_t Update() override;
    void SetFunctions(DXSASCommandUpdateFunction update, DXSASCommandExecuteFunction execute)
    {
        m_update = update;
        m_execute = execute;
    }
    // Calls the execute function with the chosen option; a 0 from it is written to the log.
    void Execute(CEffectWrapper* effect, CDrawManagerNode* node);

private:
    DXSASCommandUpdateFunction m_update = nullptr;
    DXSASCommandExecuteFunction m_execute = nullptr;
};
