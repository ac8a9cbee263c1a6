// One printable design of the print shop (a poster, a bumper sticker, a button): the layout pack
// that holds its layout, the page size in pixels at which that layout is drawn, whether the page
// is printed turned by a quarter, and what the template list shows of it. Read from "PrintShopTemplate"
// elements of the data files.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CDataDefObject.h"

class CPrintShopTemplateWnd;
class MWin;

class CPrintShopTemplate : public CDataDefObject {
public:
    static constexpr int32_t kDefaultWidth = 1024;
    static constexpr int32_t kDefaultHeight = 768;
    // Pages larger than this on a side are refused: a hand-edited size would otherwise ask the
    // renderer for targets it cannot make.
    static constexpr int32_t kMaxPageSide = 4096;

    CPrintShopTemplate();
    ~CPrintShopTemplate() override;

    CDataDefObject* FindChild(const BXCHAR*, const BXCHAR*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    bool SetElement(const BXCHAR* name, const BXCHAR* value) override { return ReadAttribute(name, value); }
    bool FinishLoading() override { return true; }
    HRESULT Save(const BXCHAR*) override { return E_NOTIMPL; }

    // One attribute of the element, its name matched without regard to case; names it does not
    // know are ignored. Always reports the attribute as handled.
    bool ReadAttribute(const char* name, const char* value);

    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetImage() const { return m_image; }
    const std::string& GetKVPack() const { return m_kvPack; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    int32_t GetKVPackWidth() const { return m_width; }
    int32_t GetKVPackHeight() const { return m_height; }
    bool IsLandscape() const { return m_landscape; }
    // Whether the page size lies within 1..kMaxPageSide on both sides; logs once per template
    // when it does not.
    bool HasUsablePageSize() const;

    // The poster window (null before InitializeWindow, or when the template cannot be used).
    CPrintShopTemplateWnd* GetWindow() const { return m_window; }
    // Makes the poster window as a child of the parent when the template has none: its layout is
    // the template's pack, its size the page size. A refused size (checked before anything is
    // made) or a pack that does not load leaves the template without a window (logged once);
    // answers whether it has one afterwards.
    bool InitializeWindow(MWin* parent);
    // Drops the poster window (the owner's tear-down).
    void DestroyWindow();
    // The poster window tells its template when it is deleted with its parent.
    void OnWindowDeleted(CPrintShopTemplateWnd* window)
    {
        if (m_window == window) m_window = nullptr;
    }

private:
    std::string m_displayName;
    std::string m_image;
    std::string m_kvPack;
    std::string m_description;
    int32_t m_width = kDefaultWidth;
    int32_t m_height = kDefaultHeight;
    bool m_landscape = false;
    CPrintShopTemplateWnd* m_window = nullptr;
    mutable bool m_sizeLogged = false;
    bool m_packLogged = false;
};

// The creator the data-file reader calls for each "PrintShopTemplate" element: a new empty
// template appended to the template list (which holds one reference), answered with a second
// reference for the reader. Null when it cannot be made.
CDataDefObject* NewPrintShopTemplate(const char* elementText);
// The templates in reading order.
uint32_t GetPrintShopTemplateCount();
// The template at that index with an added reference (the caller releases it); null when the
// index is not below the count.
CPrintShopTemplate* GetPrintShopTemplate(uint32_t index);
// Registers NewPrintShopTemplate with the data reader.
void CreatePrintShopTemplateList();
// Drops every template (the list's references) and unregisters the creator.
void DestroyPrintShopTemplateList();
