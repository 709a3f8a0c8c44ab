/*
 * Supplies Statement's default value(), which reads a column of the current row into a QVariant
 * through the typed getter that the column's type selects.
 */
#include "platform/db/engine.h"

namespace db {

QVariant Statement::value(int i) const {
    switch (type(i)) {
    case ValueType::Integer:
        return QVariant(intValue(i));
    case ValueType::Float:
        return QVariant(floatValue(i));
    case ValueType::Text:
        return QVariant(textValue(i));
    case ValueType::Blob:
        return QVariant(blobValue(i));
    // Null, or any type not listed, gives an invalid QVariant.
    default:
        return QVariant();
    }
}

} // namespace db
