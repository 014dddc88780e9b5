// Hosting ActiveX controls placed by dialog templates.
//
// A template places a control as a child of class "AxHost" whose text is the
// control's CLSID. AfxEnableControlContainer registers that class; it must run
// before the first dialog that hosts a control is created.
#pragma once

void AfxEnableControlContainer();
