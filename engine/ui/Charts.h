// The chart windows a layout can place: a pictograph (repeated pictures standing for a
// quantity), a pie bar and a pie graph. They hold their data; the pictograph hands its prepared
// geometry to its node, the other two draw as plain windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/TextureTileVertex.h"
#include "engine/ui/MWin.h"

class CVertexBufferWrapper;
class CIndexBufferWrapper;

class CPictoGraph : public MWin {
public:
    explicit CPictoGraph(MWin* parent);
    ~CPictoGraph() override;

    // The prepared pictures: buffers (a reference held each) and their primitive count.
    void SetGeometry(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices, int32_t primitiveCount);
    void SetValue(int32_t value) { m_value = value; m_dirty = 1; }
    int32_t GetValue() const { return m_value; }
    void SetPerRow(int32_t count) { m_perRow = count; m_dirty = 1; }
    int32_t GetPerRow() const { return m_perRow; }
    void SetChartName(const char* name) { m_chartName = name ? name : ""; }
    const std::string& GetChartName() const { return m_chartName; }
    uint32_t GetSecondColor() const { return m_secondColor; }
    std::vector<int32_t>& Values() { return m_values; }
    std::vector<std::string>& Labels() { return m_labels; }

protected:
    void FillNode() override;

private:
    std::vector<int32_t> m_values;
    std::vector<std::string> m_labels;
    int32_t m_value = 0;
    int32_t m_perRow = 3;
    std::string m_chartName;
    CVertexBufferWrapper* m_vertices = nullptr;   // one reference each
    CIndexBufferWrapper* m_indices = nullptr;
    int32_t m_primitiveCount = 0;
    uint32_t m_secondColor = 255;
};

class CPieBar : public MWin {
public:
    struct Part {
        std::array<int32_t, 6> words{};
        std::vector<TextureTileVertex> vertices;
    };
    explicit CPieBar(MWin* parent);
    ~CPieBar() override;
    std::vector<Part>& Parts() { return m_parts; }

private:
    std::vector<Part> m_parts;
};

class CPieGraph : public MWin {
public:
    struct Slice {
        std::array<int32_t, 5> words{};
        std::vector<TextureTileVertex> vertices;
    };
    explicit CPieGraph(MWin* parent);
    ~CPieGraph() override;
    std::vector<Slice>& Slices() { return m_slices; }

private:
    std::vector<Slice> m_slices;
};
