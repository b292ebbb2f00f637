/*
 * Converts between a form's value record and its exchange record: exchangeRecord copies the seven
 * shared fields and sets CODFORM from the form argument, and valueRecord copies the same seven
 * fields back and drops the form code.
 */
#include "data/exchange_record.h"

namespace tavir::data {

Ot2 exchangeRecord(int form, const Otchet& value) {
    Ot2 r;
    r.CODFORM = form;
    r.CODREG = value.CODREG;
    r.CODUCH = value.CODUCH;
    r.CODTAB = value.CODTAB;
    r.MES = value.MES;
    r.TIP = value.TIP;
    r.UNICODSTR = value.UNICODSTR;
    r.DATA = value.DATA;
    return r;
}

Otchet valueRecord(const Ot2& exchange) {
    Otchet v;
    v.CODREG = exchange.CODREG;
    v.CODUCH = exchange.CODUCH;
    v.CODTAB = exchange.CODTAB;
    v.MES = exchange.MES;
    v.TIP = exchange.TIP;
    v.UNICODSTR = exchange.UNICODSTR;
    v.DATA = exchange.DATA;
    return v;
}

}  // namespace tavir::data
