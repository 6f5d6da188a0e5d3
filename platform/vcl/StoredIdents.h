// SPDX-License-Identifier: GPL-3.0-or-later
// The identifier sets of stored layouts, one table each.
#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StoredProperties.h"

namespace idents {
// Without extern, a const at namespace scope would be private to each source file. The maps are
// filled during static initialisation, so another file's static initialiser must not read them.
extern const TIdentTable<TAlign> Align;
extern const TIdentTable<TColor> Color;
extern const TIdentTable<TFontCharset> Charset;
// Read with stored::Set when the layout holds a set.
extern const TIdentTable<TFontStyles> FontStyle;
extern const TIdentTable<TCursor> Cursor;
extern const TIdentTable<TFormBorderStyle> BorderStyle;
extern const TIdentTable<TBorderIcons> BorderIcons;
extern const TIdentTable<TPosition> Position;
extern const TIdentTable<TBevelCut> Bevel;
extern const TIdentTable<TTextLayout> TextLayout;
}  // namespace idents
