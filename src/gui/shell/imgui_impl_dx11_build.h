// What the project adds to ImGui's Direct3D 11 backend (imgui_impl_dx11_build.cpp).
#pragma once

// Uploads the font atlas again after it was rebuilt between frames, keeping the shaders and buffers; the backend
// itself only uploads it with everything else, on the first frame.
void ImGui_ImplDX11_ReloadFontsTexture();
