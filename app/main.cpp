/*
 * Creates the application, then the main window; when the window raises, the start-up error is
 * shown and 1 returned, else the loop runs.
 */
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/main_window.h"
#include "app/startup_error.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    std::unique_ptr<TFichePrincipale> window;
    try {
        window = std::make_unique<TFichePrincipale>();
    } catch (const std::exception& e) {
        ShowStartupError(e);
        return 1;
    }
    window->show();
    return application.Run();
}
