<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Form1</name>
    <message>
        <source>Choose file</source>
        <translation>ファイル選択</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Back 30 seconds</source>
        <translation>30秒戻る</translation>
    </message>
    <message>
        <source>Back 15 seconds</source>
        <translation>15秒戻る</translation>
    </message>
    <message>
        <source>Forward 15 seconds</source>
        <translation>15秒進む</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>30秒進む</translation>
    </message>
</context>
<context>
    <name>InfoForm</name>
    <message>
        <source>Program icon</source>
        <translation>プログラムのアイコン</translation>
    </message>
</context>
<context>
    <name>MpvPlayer</name>
    <message>
        <source>The media player cannot start: libmpv is not installed.</source>
        <translation>メディアプレーヤーを起動できません: libmpv がインストールされていません。</translation>
    </message>
    <message>
        <source>The media player could not be started.</source>
        <translation>メディアプレーヤーを起動できませんでした。</translation>
    </message>
    <message>
        <source>Cannot play this media.</source>
        <translation>このメディアは再生できません。</translation>
    </message>
    <message>
        <source>It is not a media file that this player can read.</source>
        <translation>このプレーヤーが読めるメディアファイルではありません。</translation>
    </message>
    <message>
        <source>The file holds nothing that can be played; it may be cut short.</source>
        <translation>再生できるものがファイルにありません。途中で切れているのかもしれません。</translation>
    </message>
    <message>
        <source>The file ends after %1 of its %2 seconds; it may be cut short.</source>
        <translation>ファイルは %2 秒のうち %1 秒で終わっています。途中で切れているのかもしれません。</translation>
    </message>
</context>
<context>
    <name>PlayerMenu</name>
    <message>
        <source>&amp;Play</source>
        <translation>再生(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>一時停止(&amp;P)</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>停止(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Audio</source>
        <translation>音声(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Subtitles</source>
        <translation>字幕(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>オフ(&amp;O)</translation>
    </message>
    <message>
        <source>(file)</source>
        <translation>(ファイル)</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>トラック %1</translation>
    </message>
    <message>
        <source>&amp;Full screen</source>
        <translation>全画面(&amp;F)</translation>
    </message>
</context>
<context>
    <name>PlayerView</name>
    <message>
        <source>Play (Space)</source>
        <translation>再生 (Space)</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Position (Left/Right: 5 seconds)</source>
        <translation>再生位置 (←/→: 5秒)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>再生位置</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 (全体 %2)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Mute (M)</source>
        <translation>消音 (M)</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>消音</translation>
    </message>
    <message>
        <source>Volume (Up/Down)</source>
        <translation>音量 (↑/↓)</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Pause (Space)</source>
        <translation>一時停止 (Space)</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Unmute (M)</source>
        <translation>消音を解除 (M)</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>映像</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The file does not exist.</source>
        <translation>ファイルがありません。</translation>
    </message>
    <message>
        <source>This is a folder, not a media file.</source>
        <translation>これはフォルダーで、メディアファイルではありません。</translation>
    </message>
    <message>
        <source>The file cannot be read: access is denied.</source>
        <translation>ファイルを読めません: アクセスが拒否されました。</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>ファイルが空です。</translation>
    </message>
</context>
</TS>
