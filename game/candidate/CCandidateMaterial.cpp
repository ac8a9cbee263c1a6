// Materials of the candidate catalogue and of configuration slots.
#include "game/candidate/CCandidateMaterial.h"

#include <cstdlib>
#include <strings.h>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"

// Holds one value that is either a colour or a texture, never both. SetElement routes text from a
// data file: channels go through SetChannel to SetColor, which drops the texture, while a texture
// path clears the colour, so the last element read decides the kind. m_texture owns one reference,
// given up through DropTexture.
CCandidateMaterial::~CCandidateMaterial() { DropTexture(); }

void CCandidateMaterial::DropTexture()
{
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
}

bool CCandidateMaterial::SetElement(const char* name, const char* value)
{
    if (!name || !value) return false;
    if (!strcasecmp(name, "A")) SetChannel(24, value);
    else if (!strcasecmp(name, "R")) SetChannel(16, value);
    else if (!strcasecmp(name, "G")) SetChannel(8, value);
    else if (!strcasecmp(name, "B")) SetChannel(0, value);
    else if (!strcasecmp(name, "Texture")) SetTexturePath(value);
    else return false;
    return true;
}

void CCandidateMaterial::SetChannel(int shift, const char* value)
{
    // atol's wrap-around on huge values is avoided: only the low 8 bits ever count.
    const long long number = value ? std::strtoll(value, nullptr, 10) : 0;
    // Only the low byte is kept: "300" gives 44 and "-1" gives 255.
    const uint32_t channel = static_cast<uint32_t>(static_cast<unsigned long long>(number) & 0xFFu);
    const uint32_t mask = 0xFFu << shift;
    // The other three channels are kept, so elements can arrive in any order: from 0, A = 255
    // gives 0xFF000000, then R = 128 gives 0xFF800000.
    SetColor((m_color & ~mask) | (channel << shift));
}

void CCandidateMaterial::SetColor(uint32_t argb)
{
    m_kind = kColor;
    m_color = argb;
    DropTexture();
}

void CCandidateMaterial::SetTexture(CTextureWrapper* texture)
{
    m_texturePath.clear();
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot destroy it.
    if (texture) texture->AddRef();
    DropTexture();
    m_texture = texture;
    if (texture) m_texturePath = texture->GetResourceName();
    m_color = 0;
    m_kind = kTexture;
}

void CCandidateMaterial::SetTexturePath(const char* path)
{
    m_texturePath = path ? path : "";
    m_kind = kTexture;
    m_color = 0;
    DropTexture();
    // Loading is left to the render thread; a missing file stays a texture material.
    if (CResourceManager* resources = GetResourceManager())
        m_texture = resources->GetTexture(m_texturePath.c_str(), true, true, true, -1);
}

CTextureWrapper* CCandidateMaterial::GetTexture() const
{
    if (m_texture) m_texture->AddRef();
    return m_texture;
}

void CCandidateMaterial::CopyValueFrom(const CCandidateMaterial& other)
{
    if (&other == this) return;
    // As in SetTexture, this comes before DropTexture because both materials may share one
    // texture.
    if (other.m_texture) other.m_texture->AddRef();
    DropTexture();
    m_texture = other.m_texture;
    m_kind = other.m_kind;
    m_color = other.m_color;
    m_texturePath = other.m_texturePath;
}

void CCandidateMaterial::Reset()
{
    DropTexture();
    m_kind = kUnset;
    m_color = 0;
    m_texturePath.clear();
}
