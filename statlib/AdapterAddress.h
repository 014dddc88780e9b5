// The hardware address of the machine's first Ethernet adapter.
#pragma once

#include "framework/CString.h"

// Asks the management service (WMI scripting objects) on the calling thread.
// Returns the adapter's MACAddress as the service gives it, or an empty text
// when there is no Ethernet adapter or anything fails.
CString GetAdapterAddress();
