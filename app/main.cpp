// The process entry: installs the compiled-in resources and the toolkit
// this build runs on, and hands over to the framework, which drives the
// global application object.
#include <BuiltToolkit.h>
#include <CWinApp.h>
#include <KestrovaResources.h>
#include <Resources.h>

int main(int argc, char** argv) {
    AfxSetResourceModule(&KestrovaResources());
    platform::SetToolkit(&platform::BuiltToolkit());
    return AfxWinMain(argc, argv);
}
