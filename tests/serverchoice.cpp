// Linked into every window test: when CTest names a test server (HR_TEST_SERVER), the program's
// data modules work on it, starting from an empty database, instead of the file in the test's
// program folder.
#include "data/server.h"
#include "dbengine.h"

#include <QCoreApplication>

namespace {
void chooseTestServer() {
    if (!testing::onServer()) return;
    {
        db::Database db;
        testing::openEmptyDatabase(db, QString());
    }
    data::setServer(testing::testServer());
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(chooseTestServer)
