// The program's one application object. Kept apart from the start-up code so
// that test programs can link that code without getting a second application.
#include "app/OrvynMainApp.h"

COrvynMainApp theApp;
