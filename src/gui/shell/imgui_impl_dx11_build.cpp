// ImGui's Direct3D 11 backend, with a function that reaches its font texture (see the header).
#include "imgui_impl_dx11.cpp"

#include "gui/shell/imgui_impl_dx11_build.h"

void ImGui_ImplDX11_ReloadFontsTexture() {
    ImGui_ImplDX11_Data* bd = ImGui_ImplDX11_GetBackendData();
    if (bd == NULL || bd->pd3dDevice == NULL) {
        return;
    }
    if (bd->pFontSampler != NULL) {
        bd->pFontSampler->Release();
        bd->pFontSampler = NULL;
    }
    if (bd->pFontTextureView != NULL) {
        bd->pFontTextureView->Release();
        bd->pFontTextureView = NULL;
        ImGui::GetIO().Fonts->SetTexID(NULL);
    }
    // The shaders are there once the first frame started; before it, that frame uploads the atlas with them.
    if (bd->pVertexShader != NULL) {
        ImGui_ImplDX11_CreateFontsTexture();
    }
}
