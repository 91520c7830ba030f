// Run-time class descriptors: look-up by name, derivation, creation through
// the factory (also when memory runs out) and a name held by one class only.
#include <CCmdTarget.h>
#include <CView.h>
#include <CWnd.h>
#include <RuntimeClass.h>

#include <gtest/gtest.h>

#include <new>

namespace {

// The nothrow allocation the factories use can be made to run out.
bool g_bFailNothrowNew = false;

}  // namespace

// Replaces the global nothrow allocation for the whole binary, which is why it stands outside the
// unnamed namespace: a replacement has to be a global function.
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    if (g_bFailNothrowNew) return nullptr;
    // The ordinary allocation underneath, so that the ordinary delete (and a
    // sanitizer's bookkeeping) matches it.
    try {
        return ::operator new(nSize);
    } catch (const std::bad_alloc&) {
        // The function is noexcept, so an exception that got out would end the program. Running
        // out of memory has to be reported as null.
        return nullptr;
    }
}

namespace {

// Never registered directly, so that the tests can show it being found through CDerivedCreatable.
class CCreatable : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;
    // Gives the descriptor of the object's actual class, so it can be asked through a CObject
    // pointer. A derived class without its own override would report itself as this one.
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    int m_nValue = 17;  // set by the default constructor
};
// Name, base descriptor and factory. The base pointer forms the chain that IsDerivedFrom is tested
// on, and the factory is what CreateObject needs.
constinit const CRuntimeClass CCreatable::s_runtimeClass{"CCreatable", &CCmdTarget::s_runtimeClass,
                                                         &AfxCreateObject<CCreatable>};

// Adds only its own descriptor; the value 17 comes from the base's constructor.
class CDerivedCreatable : public CCreatable {
public:
    static const CRuntimeClass s_runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
};
constinit const CRuntimeClass CDerivedCreatable::s_runtimeClass{"CDerivedCreatable", &CCreatable::s_runtimeClass,
                                                                &AfxCreateObject<CDerivedCreatable>};

// Another descriptor that claims a taken name.
constinit const CRuntimeClass g_impostor{"CCreatable", &CCmdTarget::s_runtimeClass, &AfxCreateObject<CCreatable>};
// A class without a factory is not dynamically creatable.
constinit const CRuntimeClass g_abstract{"CAbstractProbe", &CWnd::s_runtimeClass, nullptr};

class RuntimeClassTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The impostor is left out, as its registration is expected
    // to fail and is tried in a test of its own.
    static void SetUpTestSuite() {
        ASSERT_TRUE(AfxRegisterClass(&CDerivedCreatable::s_runtimeClass));
        ASSERT_TRUE(AfxRegisterClass(&g_abstract));
    }
    // Runs after a failed assertion too. If the flag stayed set, each later nothrow allocation in
    // the binary would give null.
    void TearDown() override { g_bFailNothrowNew = false; }
};

TEST_F(RuntimeClassTest, RegisteredClassesAndTheirBasesAreFoundByName) {
    struct Row {
        const char* name;
        const CRuntimeClass* pExpected;
    };
    // Two calls in SetUpTestSuite have to account for all the names found here: CDerivedCreatable
    // brings in CCreatable, CCmdTarget and CObject, and g_abstract brings in CWnd.
    const Row rows[] = {
        {"CDerivedCreatable", &CDerivedCreatable::s_runtimeClass},
        {"CCreatable", &CCreatable::s_runtimeClass},  // registered through its derived class
        {"CCmdTarget", &CCmdTarget::s_runtimeClass},
        {"CObject", &CObject::s_runtimeClass},
        {"CAbstractProbe", &g_abstract},
        {"CWnd", &CWnd::s_runtimeClass},
        {"CNeverRegistered", nullptr},
        {"ccreatable", nullptr},  // names are exact
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CRuntimeClass::FromName(row.name), row.pExpected);
    }
    // Kept out of the table because SCOPED_TRACE is given each row's name.
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST_F(RuntimeClassTest, IsDerivedFromFollowsTheBaseChain) {
    struct Row {
        const char* name;
        const CRuntimeClass* pClass;
        const CRuntimeClass* pBase;
        bool bDerived;
    };
    // Descriptors are compared by address, not by name: the impostor is also called CCreatable,
    // yet CDerivedCreatable does not derive from it. A class counts as derived from itself.
    const Row rows[] = {
        {"itself", &CDerivedCreatable::s_runtimeClass, &CDerivedCreatable::s_runtimeClass, true},
        {"direct base", &CDerivedCreatable::s_runtimeClass, &CCreatable::s_runtimeClass, true},
        {"root", &CDerivedCreatable::s_runtimeClass, &CObject::s_runtimeClass, true},
        {"base is not derived from its derived class", &CCreatable::s_runtimeClass,
         &CDerivedCreatable::s_runtimeClass, false},
        {"sibling branch", &CView::s_runtimeClass, &CCreatable::s_runtimeClass, false},
        {"view is a window", &CView::s_runtimeClass, &CWnd::s_runtimeClass, true},
        {"same name, other descriptor", &CDerivedCreatable::s_runtimeClass, &g_impostor, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.pClass->IsDerivedFrom(row.pBase), row.bDerived);
    }
}

TEST_F(RuntimeClassTest, FactoryCreatesADefaultConstructedInstanceOfTheClass) {
    const CRuntimeClass* pClass = CRuntimeClass::FromName("CDerivedCreatable");
    ASSERT_NE(pClass, nullptr);
    CObject* pObject = pClass->CreateObject();
    ASSERT_NE(pObject, nullptr);
    // Has to be the derived descriptor itself. The base's factory would also give an object that
    // passes the IsKindOf check below.
    EXPECT_EQ(pObject->GetRuntimeClass(), &CDerivedCreatable::s_runtimeClass);
    EXPECT_TRUE(pObject->IsKindOf(&CCreatable::s_runtimeClass));
    auto* pCreatable = dynamic_cast<CDerivedCreatable*>(pObject);
    ASSERT_NE(pCreatable, nullptr);
    EXPECT_EQ(pCreatable->m_nValue, 17);
    // The object belongs to the caller of CreateObject.
    delete pObject;
}

TEST_F(RuntimeClassTest, CreationGivesNullWithoutFactoryOrMemory) {
    // Without a factory the result is null before memory matters, so this is checked while
    // allocation still works.
    EXPECT_EQ(g_abstract.CreateObject(), nullptr);
    g_bFailNothrowNew = true;
    // This class has a factory and is created in the test above, so null here can only come from
    // the failed allocation.
    EXPECT_EQ(CDerivedCreatable::s_runtimeClass.CreateObject(), nullptr);
}

TEST_F(RuntimeClassTest, ANameIsHeldByOneDescriptorOnly) {
    EXPECT_TRUE(AfxRegisterClass(&CDerivedCreatable::s_runtimeClass)) << "the same descriptor again is harmless";
    // The name was taken when CDerivedCreatable was registered, although CCreatable itself was
    // never passed to AfxRegisterClass.
    EXPECT_FALSE(AfxRegisterClass(&g_impostor));
    // The refused attempt must not have changed what the name leads to.
    EXPECT_EQ(CRuntimeClass::FromName("CCreatable"), &CCreatable::s_runtimeClass);
}

}  // namespace
