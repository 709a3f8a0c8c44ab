#include "app/startup.h"
#include "app/application.h"
#include "app/datamodules.h"
#include "app/loginform.h"
#include "app/mainform.h"

namespace app {

void createMainWindow() {
    // Created first so that it is the application's main window; shown after the login.
    new TForm1;
}

void createDataModules() {
    guarded([] { prepareInstallation(); });
    new TDM(qApp);
    new TDM1(qApp);
    new TDMSFZ(qApp);
    new TZJDM(qApp);
    new TLSTDM(qApp);
    new TDMGZ(qApp);
    new TDMdatatree(qApp);
}

bool ensureFirstAdministrator() {
    bool empty = false;
    try {
        empty = login::noAccountYet();
    } catch (...) {
        return true; // the login dialog reports an unreadable account table itself
    }
    if (!empty) return true;
    TFirstAdmin_Form dialog;
    return dialog.exec() == QDialog::Accepted;
}

int run(QApplication& application) {
    createMainWindow();
    createDataModules();
    if (!ensureFirstAdministrator()) return 0;
    {
        Tlogin_Form login;
        if (!guarded([&] { login.FormShow(); })) return 1;
        if (login.exec() != QDialog::Accepted) return 0;
    }
    Form1->showMaximized();
    return application.exec();
}

} // namespace app
