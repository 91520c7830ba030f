// The application's compiled-in resources: menus, accelerators, toolbar,
// bitmaps, icons, dialog, string table and version record.
#pragma once

#include <Resources.h>

// The one module of this application; install it with AfxSetResourceModule
// before anything loads a resource. Lives for the whole process.
const ResourceModule& KestrovaResources() noexcept;
