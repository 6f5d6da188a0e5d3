<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Form1</name>
    <message>
        <source>Choose file</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Back 30 seconds</source>
        <translation>Back 30 seconds</translation>
    </message>
    <message>
        <source>Back 15 seconds</source>
        <translation>Back 15 seconds</translation>
    </message>
    <message>
        <source>Forward 15 seconds</source>
        <translation>Forward 15 seconds</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>Forward 30 seconds</translation>
    </message>
</context>
<context>
    <name>InfoForm</name>
    <message>
        <source>Program icon</source>
        <translation>Program icon</translation>
    </message>
</context>
<context>
    <name>MpvPlayer</name>
    <message>
        <source>The media player cannot start: libmpv is not installed.</source>
        <translation>The media player cannot start: libmpv is not installed.</translation>
    </message>
    <message>
        <source>The media player could not be started.</source>
        <translation>The media player could not be started.</translation>
    </message>
    <message>
        <source>Cannot play this media.</source>
        <translation>Cannot play this media.</translation>
    </message>
    <message>
        <source>It is not a media file that this player can read.</source>
        <translation>It is not a media file that this player can read.</translation>
    </message>
    <message>
        <source>The file holds nothing that can be played; it may be cut short.</source>
        <translation>The file holds nothing that can be played; it may be cut short.</translation>
    </message>
    <message>
        <source>The file ends after %1 of its %2 seconds; it may be cut short.</source>
        <translation>The file ends after %1 of its %2 seconds; it may be cut short.</translation>
    </message>
</context>
<context>
    <name>PlayerMenu</name>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>&amp;Audio</source>
        <translation>&amp;Audio</translation>
    </message>
    <message>
        <source>&amp;Subtitles</source>
        <translation>&amp;Subtitles</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>&amp;Off</translation>
    </message>
    <message>
        <source>(file)</source>
        <translation>(file)</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Track %1</translation>
    </message>
    <message>
        <source>&amp;Full screen</source>
        <translation>&amp;Full screen</translation>
    </message>
</context>
<context>
    <name>PlayerView</name>
    <message>
        <source>Play (Space)</source>
        <translation>Play (Space)</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Position (Left/Right: 5 seconds)</source>
        <translation>Position (Left/Right: 5 seconds)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Mute (M)</source>
        <translation>Mute (M)</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Volume (Up/Down)</source>
        <translation>Volume (Up/Down)</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Pause (Space)</source>
        <translation>Pause (Space)</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Unmute (M)</source>
        <translation>Unmute (M)</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Picture</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The file does not exist.</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>This is a folder, not a media file.</source>
        <translation>This is a folder, not a media file.</translation>
    </message>
    <message>
        <source>The file cannot be read: access is denied.</source>
        <translation>The file cannot be read: access is denied.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>The file is empty.</translation>
    </message>
</context>
</TS>
