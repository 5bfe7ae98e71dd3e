#include "db/Error.h"
#include "db/Fb.h"

#include "core/Cp1252.h"

#include <QStringDecoder>

#include <ibase.h>

namespace db {

Error::Error(long code, int sqlCode, QStringList lines, QList<long> codes)
    : std::runtime_error(lines.join(QLatin1Char('\n')).toStdString()),
      m_code(code), m_sqlCode(sqlCode), m_lines(std::move(lines)), m_codes(std::move(codes))
{
    if (m_codes.isEmpty() && m_code != 0)
        m_codes << m_code;
}

namespace fb {

Firebird::IMaster *master()
{
    static Firebird::IMaster *const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *const u = master()->getUtilInterface();
    return u;
}

Error toError(const Firebird::IStatus *status)
{
    const ISC_STATUS *vector = status->getErrors();
    const long code = vector[0] == isc_arg_gds ? long(vector[1]) : 0;
    const int sqlCode = int(isc_sqlcode(vector));
    // The server's texts come in the attachment's character set, except the texts of the
    // metadata (an exception's message, a name), which this server sends in UTF-8 whatever
    // the attachment's: a line that reads as UTF-8 is taken so (Windows-1252 text with
    // accents practically never does).
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *cursor = vector;
    while (fb_interpret(buffer, sizeof buffer, &cursor)) {
        const QByteArrayView bytes(buffer, qsizetype(qstrlen(buffer)));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString comoUtf8 = utf8(bytes);
        lines << (utf8.hasError() ? cp1252::decode(buffer, bytes.size()) : comoUtf8);
    }
    QList<long> codes;
    for (const ISC_STATUS *item = vector; *item != isc_arg_end;) {
        if (item[0] == isc_arg_gds)
            codes << long(item[1]);
        // An interpreted-string argument carries its length before its text.
        item += item[0] == isc_arg_cstring ? 3 : 2;
    }
    return Error(code, sqlCode, lines, codes);
}

bool isLostConnection(long code)
{
    switch (code) {
    case isc::network_error:
    case isc::conn_lost:
    case isc::shutdown:
    case isc::io_error:
    case 335544648: // isc_conn_lost (remote)
    case 335544726: // isc_net_read_err
    case 335544727: // isc_net_write_err
    case 335544856: // isc_att_shutdown
    case 335544324: // isc_bad_db_handle
        return true;
    default:
        return false;
    }
}

} // namespace fb
} // namespace db
