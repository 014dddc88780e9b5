/*
 * Gives each hosted control a CCustomControlSite carrying the manager's external object.
 */
#include "browser/CustomOccManager.h"

#include <new>

#include "browser/CustomControlSite.h"

COleControlSite* CCustomOccManager::CreateSite(HWND container)
{
    return new (std::nothrow) CCustomControlSite(container, m_pExternal);
}
