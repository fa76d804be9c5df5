// Water-quality process records written directly into the Q table, as the control reader stores
// them: the type, the component, the integer values from comp[0] on and the reals from coef[0] on.
#pragma once

#include <initializer_list>

#include "common/settings.h"

inline QProcessRecord& AddQProcess(int type, int component, std::initializer_list<int> comps,
                                   std::initializer_list<double> coefs)
{
    QProcessRecord& r = QProcess[QProcessNo++];
    r = {};
    r.type = type;
    r.component = component;
    int i = 0;
    for (int c : comps) r.comp[i++] = c;
    i = 0;
    for (double v : coefs) r.coef[i++] = v;
    return r;
}
