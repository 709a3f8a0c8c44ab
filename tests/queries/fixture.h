#pragma once
// A program folder of the test's own with every data module, and employees put in by hand.
#include "data/datamodules.h"
#include "platform/ui/childforms.h"

#include <QApplication>
#include <QMdiArea>

namespace fixture {

inline void makeDataModules() {
    data::prepareInstallation();
    data::createDataModules();
}

inline void addEmployee(const QString& no, const QString& name, const QString& sex, const QVariant& dept,
                        const QVariant& degree = {}) {
    data::database().exec(
        "insert into FileData (员工编号, 姓名, 性别, 隶属部门, 学历) values (:n, :m, :s, :d, :x)",
        {{"n", no}, {"m", name}, {"s", sex}, {"d", dept}, {"x", degree}});
}

// Lets windows closed or freed by deleteLater go.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace fixture
