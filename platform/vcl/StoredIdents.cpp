// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/StoredIdents.h"

namespace idents {

const TIdentTable<TAlign> Align = {{"alNone", alNone},     {"alTop", alTop},
                                   {"alBottom", alBottom}, {"alLeft", alLeft},
                                   {"alRight", alRight},   {"alClient", alClient}};

const TIdentTable<TColor> Color = {
    {"clBlack", clBlack},  {"clMaroon", clMaroon},   {"clGreen", clGreen},
    {"clNavy", clNavy},    {"clTeal", clTeal},       {"clGray", clGray},
    {"clWhite", clWhite},  {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
    {"clWindow", clWindow}};

const TIdentTable<TFontCharset> Charset = {{"ANSI_CHARSET", ANSI_CHARSET},
                                           {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                           {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                           {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}};

const TIdentTable<TFontStyles> FontStyle = {{"fsBold", fsBold},
                                            {"fsItalic", fsItalic},
                                            {"fsUnderline", fsUnderline},
                                            {"fsStrikeOut", fsStrikeOut}};

const TIdentTable<TCursor> Cursor = {{"crDefault", crDefault}, {"crHandPoint", crHandPoint}};

const TIdentTable<TFormBorderStyle> BorderStyle = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};

const TIdentTable<TBorderIcons> BorderIcons = {{"biSystemMenu", biSystemMenu},
                                               {"biMinimize", biMinimize},
                                               {"biMaximize", biMaximize},
                                               {"biHelp", biHelp}};

const TIdentTable<TPosition> Position = {
    {"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poScreenCenter", poScreenCenter}};

const TIdentTable<TBevelCut> Bevel = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};

const TIdentTable<TTextLayout> TextLayout = {
    {"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};

}  // namespace idents
