#pragma once
// The components that MacLoaderFactory makes are created through a small
// table of creators, one per factory type, which the components' own files
// fill. A type without a creator yields no object.
#include "IUnknown.h"

enum class EShellComponentType_tollan : int {
    PropertyPage = 0, // B196B28D-BAB4-101A-B69C-00AA00341D07
    Initialise = 1,   // 0958ECA1-6709-4267-9696-33D56FEC4F6A
};
inline constexpr int kShellComponentTypeCount = 2;

// Makes a free-standing component with one reference (for the host), or null.
using ShellComponentCreator_tollan = IUnknown* (*)();

// Installs the creator of a type (null removes it) and answers the one it replaces.
ShellComponentCreator_tollan setShellComponentCreator_tollan(EShellComponentType_tollan type,
                                                             ShellComponentCreator_tollan creator);

// Installs a creator for as long as the object lives (a static object in a
// component's file, or a test fixture), then puts the previous one back.
class TShellComponentRegistration_tollan {
public:
    TShellComponentRegistration_tollan(EShellComponentType_tollan type, ShellComponentCreator_tollan creator)
        : m_type(type), m_previous(setShellComponentCreator_tollan(type, creator))
    {
    }
    ~TShellComponentRegistration_tollan() { setShellComponentCreator_tollan(m_type, m_previous); }
    TShellComponentRegistration_tollan(const TShellComponentRegistration_tollan&) = delete;
    TShellComponentRegistration_tollan& operator=(const TShellComponentRegistration_tollan&) = delete;

private:
    EShellComponentType_tollan m_type;
    ShellComponentCreator_tollan m_previous;
};
