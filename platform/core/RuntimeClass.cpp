/*
 * Class descriptors form chains through their base pointers; kinship tests walk a chain, while
 * registration enters the whole chain into a table searched by name.
 */
#include "RuntimeClass.h"

#include <array>
#include <cstring>

constinit const CRuntimeClass CObject::s_runtimeClass{"CObject", nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const noexcept {
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        // Compares addresses, not names. A class counts as derived from itself; a null pBase gives
        // false.
        if (p == pBase) return true;
    }
    return false;
}

namespace {

// A handful of classes register; a fixed table keeps registration free of
// allocation and of static constructors.
constexpr std::size_t kMaxClasses = 64;
std::array<const CRuntimeClass*, kMaxClasses> g_classes{};
std::size_t g_nClasses = 0;

const CRuntimeClass* FindByName(const char* lpszName) noexcept {
    for (std::size_t i = 0; i < g_nClasses; ++i) {
        if (std::strcmp(g_classes[i]->m_lpszClassName, lpszName) == 0) return g_classes[i];
    }
    return nullptr;
}

}  // namespace

const CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) noexcept {
    return lpszClassName ? FindByName(lpszClassName) : nullptr;
}

bool AfxRegisterClass(const CRuntimeClass* pClass) noexcept {
    for (const CRuntimeClass* p = pClass; p != nullptr; p = p->m_pBaseClass) {
        const CRuntimeClass* pFound = FindByName(p->m_lpszClassName);
        // Already registered, but the walk goes on to its bases.
        if (pFound == p) continue;
        // A different descriptor under the same name, or a 65th class, ends the walk; classes
        // entered earlier in it stay registered.
        if (pFound != nullptr || g_nClasses == kMaxClasses) return false;
        g_classes[g_nClasses++] = p;
    }
    return true;
}
