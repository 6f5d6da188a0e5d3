// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/StoredIdents.h"

namespace idents {

// Maps from the names written in stored layouts to the values setters take. The readers in
// stored:: look names up exactly, case included, and an absent name makes the property's setter
// return false instead of falling back to a default. Those readers keep a reference to the table,
// not a copy, so the tables live at namespace scope.
const TIdentTable<TAlign> Align = {{"alNone", alNone},     {"alTop", alTop},
                                   {"alBottom", alBottom}, {"alLeft", alLeft},
                                   {"alRight", alRight},   {"alClient", alClient}};

// Of two entries with the same name, the map keeps the first and drops the other without a word,
// so a colour must be changed in its own row, not added again below.
const TIdentTable<TColor> Color = {
    // Fixed colours.
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    // System colours.
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
};

const TIdentTable<TFontCharset> Charset = {{"ANSI_CHARSET", ANSI_CHARSET},
                                           {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                           {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                           {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}};

// Entries are bits for stored::Set, which ORs them: fsBold with fsItalic gives fsBold | fsItalic,
// and an empty set gives 0. One unknown name refuses the whole set, not just that item.
const TIdentTable<TFontStyles> FontStyle = {{"fsBold", fsBold},
                                            {"fsItalic", fsItalic},
                                            {"fsUnderline", fsUnderline},
                                            {"fsStrikeOut", fsStrikeOut}};

// Through stored::Ident, a cursor name other than these two is refused, so a layout that uses
// another needs a row here first.
const TIdentTable<TCursor> Cursor = {{"crDefault", crDefault}, {"crHandPoint", crHandPoint}};

const TIdentTable<TFormBorderStyle> BorderStyle = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};

// The value type is the set itself, not a single icon, because stored::Set combines entries into
// one TBorderIcons; a new entry needs a bit of its own.
const TIdentTable<TBorderIcons> BorderIcons = {{"biSystemMenu", biSystemMenu},
                                               {"biMinimize", biMinimize},
                                               {"biMaximize", biMaximize},
                                               {"biHelp", biHelp}};

const TIdentTable<TPosition> Position = {
    {"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poScreenCenter", poScreenCenter}};

const TIdentTable<TBevelCut> Bevel = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};

// TLabel reads its Layout property here: "tlCenter" becomes tlCenter, which SetLayout stores and
// the label's painting turns into Qt::AlignVCenter.
const TIdentTable<TTextLayout> TextLayout = {
    {"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};

}  // namespace idents
