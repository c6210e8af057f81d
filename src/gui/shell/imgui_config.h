// The project's Dear ImGui configuration, included by every ImGui source file through IMGUI_USER_CONFIG.
#pragma once

// 32-bit characters: the window draws emoji and other characters above U+FFFF.
#define IMGUI_USE_WCHAR32
// Item hooks for the window tests' driver; inactive until a driver switches them on.
#define IMGUI_ENABLE_TEST_ENGINE
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
// ImVec2 arithmetic from imgui_internal.h, the same in every file that includes it.
#define IMGUI_DEFINE_MATH_OPERATORS
