/*
 * Joins template text and percent-encoded values into one address, parses the whole strictly, and
 * hands back either the re-encoded address or a reason, never both.
 */
#include "platform/weburl.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kvp {

bool composewebaddress(const std::vector<std::pair<std::string, bool>>& pieces, std::string& url,
                       std::string& refusal)
{
    QByteArray text;
    for (const auto& [piece, value] : pieces) {
        const QByteArray bytes = QByteArray::fromStdString(piece);
        // A value such as a&b becomes a%26b, so it can't start a parameter of its own; template
        // text must already be encoded.
        text += value ? QUrl::toPercentEncoding(QString::fromUtf8(bytes)) : bytes;
    }
    const QUrl address = QUrl::fromEncoded(text, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        refusal = "This query does not make a web address (http or https):\n" + text.left(200).toStdString();
        url.clear();
        return false;
    }
    url = address.toString(QUrl::FullyEncoded).toStdString();
    refusal.clear();
    return true;
}

}  // namespace kvp
