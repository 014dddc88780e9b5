// CImpIDispatch: the pages' window.external, a late-bound automation object
// without a type library. The application makes one at start-up and keeps it
// for the life of the process; every hosted page of every window gets it.
#pragma once

#include <oaidl.h>

#include "browser/ExternalHost.h"

// Member names as pages write them.
extern const wchar_t kExternalTestMember[];             // matched on its first three characters
extern const wchar_t kExternalCloseWindow[];            // "DoCloseExternalWindow"
extern const wchar_t kExternalValidatePage[];           // "DoExternalValidatePage"
extern const wchar_t kExternalGetPublishInfo[];         // "DoExternalGetPublishInfo"

enum : DISPID {
    DISPID_EXTERNAL_TEST = 12345,
    DISPID_EXTERNAL_CLOSEWINDOW = 12346,
    DISPID_EXTERNAL_VALIDATEPAGE = 12347,
    DISPID_EXTERNAL_GETPUBLISHINFO = 12348,
};

class CImpIDispatch : public IDispatch {
public:
    // The host is looked up at each call, since the window that answers
    // comes and goes; a finder that returns null makes the host's calls do
    // nothing.
    using HostFinder = IExternalHost* (*)();
    explicit CImpIDispatch(HostFinder findHost) noexcept : m_findHost(findHost) {}
    CImpIDispatch(const CImpIDispatch&) = delete;
    CImpIDispatch& operator=(const CImpIDispatch&) = delete;

    // Only IID_IDispatch is answered; IUnknown included, all else is refused.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    // Count only: the object is never freed through Release.
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    // Always S_OK; parameters are ignored, a result is written only when given.
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

private:
    LONG m_cRef = 0;
    const HostFinder m_findHost;
};
