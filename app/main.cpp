// The process entry: installs the compiled-in resources and hands over to
// the framework, which drives the global application object.
#include <CWinApp.h>
#include <KestrovaResources.h>
#include <Resources.h>

int main(int argc, char** argv) {
    AfxSetResourceModule(&KestrovaResources());
    return AfxWinMain(argc, argv);
}
