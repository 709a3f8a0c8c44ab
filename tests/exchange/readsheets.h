/*
 * Runs the openpyxl reader script from the source tree on a written .xlsx and returns what it
 * prints as a JSON object; jsonTexts turns a JSON array into texts.
 */
#pragma once
// Reads a written .xlsx back with openpyxl (tests/exchange/readgrid.py), as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

inline QJsonObject readGridWorkbook(const QString& file) {
    QProcess p;
    p.start("/usr/bin/python3",
            {qEnvironmentVariable("HR_SOURCE_DIR") + "/tests/exchange/readgrid.py", file});
    // A failing reader only gives a warning; unparsable output then yields an empty object, and
    // the test's comparisons fail instead.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qWarning().noquote() << "reader failed:" << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QStringList jsonTexts(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << (e.isDouble() ? QString::number(e.toDouble()) : e.toString());
    return out;
}
