// Run-time class descriptors: a constant record per class with its name, its
// base class's record and a factory. The document template holds descriptors
// and creates documents, frames and views through them.
#pragma once

#include <new>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    // Default-constructs one instance on the heap; null when memory runs out
    // or when the class is not dynamically creatable (no factory).
    CObject* (*m_pfnCreateObject)() noexcept;

    CObject* CreateObject() const noexcept { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* pBase) const noexcept;

    // Finds a registered class by name; null when none is registered so.
    static const CRuntimeClass* FromName(const char* lpszClassName) noexcept;
};

// Registers a class (and, through it, its bases) under its name so that
// FromName finds it. Registering the same descriptor twice is harmless;
// false when the registry is full or another descriptor holds the name.
bool AfxRegisterClass(const CRuntimeClass* pClass) noexcept;

// The factory a dynamically creatable class puts in its descriptor.
template <class T>
CObject* AfxCreateObject() noexcept {
    return new (std::nothrow) T;
}

class CObject {
public:
    static const CRuntimeClass s_runtimeClass;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const noexcept { return &s_runtimeClass; }
    bool IsKindOf(const CRuntimeClass* pClass) const noexcept { return GetRuntimeClass()->IsDerivedFrom(pClass); }

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// An object of pClass as a T: null (and nothing left over) when pClass is
// null, cannot be created or does not make a T.
template <class T>
T* AfxCreateObjectAs(const CRuntimeClass* pClass) noexcept {
    CObject* pObject = pClass ? pClass->CreateObject() : nullptr;
    T* pT = dynamic_cast<T*>(pObject);
    if (pT == nullptr) delete pObject;
    return pT;
}
