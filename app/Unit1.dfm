object Form1: TForm1
  Left = 190
  Top = 105
  Width = 510
  Height = 403
  BorderIcons = [biSystemMenu]
  Caption = '0'
  ClientHeight = 376
  ClientWidth = 502
  Color = clBlack
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'ＭＳ ゴシック'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesigned
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 502
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    Color = clBtnFace
    TabOrder = 0
    object Button1: TButton
      Left = 8
      Top = 8
      Width = 97
      Height = 25
      Caption = 'ファイル選択'
      Hint = 'Choose file'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 112
      Top = 8
      Width = 97
      Height = 25
      Caption = 'バージョン'
      Hint = 'Version'
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Tag = -30
      Left = 216
      Top = 8
      Width = 25
      Height = 25
      Caption = '7'
      Font.Charset = SYMBOL_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Webdings'
      Font.Style = []
      Hint = 'Back 30 seconds'
      ParentFont = False
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button4: TButton
      Tag = -15
      Left = 240
      Top = 8
      Width = 25
      Height = 25
      Caption = '3'
      Font.Charset = SYMBOL_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Webdings'
      Font.Style = []
      Hint = 'Back 15 seconds'
      ParentFont = False
      TabOrder = 3
      OnClick = Button3Click
    end
    object Button5: TButton
      Tag = 15
      Left = 264
      Top = 8
      Width = 25
      Height = 25
      Caption = '4'
      Font.Charset = SYMBOL_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Webdings'
      Font.Style = []
      Hint = 'Forward 15 seconds'
      ParentFont = False
      TabOrder = 4
      OnClick = Button3Click
    end
    object Button6: TButton
      Tag = 30
      Left = 288
      Top = 8
      Width = 25
      Height = 25
      Caption = '8'
      Font.Charset = SYMBOL_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Webdings'
      Font.Style = []
      Hint = 'Forward 30 seconds'
      ParentFont = False
      TabOrder = 5
      OnClick = Button3Click
    end
  end
  object Panel2: TPanel
    Left = 0
    Top = 41
    Width = 502
    Height = 335
    Align = alClient
    BevelOuter = bvNone
    ParentColor = True
    TabOrder = 1
  end
  object OpenDialog1: TOpenDialog
    Left = 328
    Top = 8
  end
end
