// Compiled with the framework core's include paths only, as every core
// source is: it must fail, because the core sees no toolkit header.
#include <CWnd.h>
#include <QObject>
