#include "sequencerevent.h"

namespace winmm {

bool toSequencerEvent(const ShortMessage& message, snd_seq_event_t& ev)
{
    const auto channel = static_cast<unsigned char>(message.channel());
    const unsigned char data1 = message.data(1);
    const unsigned char data2 = message.data(2);
    switch (message.kind()) {
    case 0x80:
        snd_seq_ev_set_noteoff(&ev, channel, data1, data2);
        return true;
    case 0x90:
        snd_seq_ev_set_noteon(&ev, channel, data1, data2);
        return true;
    case 0xA0:
        snd_seq_ev_set_keypress(&ev, channel, data1, data2);
        return true;
    case 0xB0:
        snd_seq_ev_set_controller(&ev, channel, data1, data2);
        return true;
    case 0xC0:
        snd_seq_ev_set_pgmchange(&ev, channel, data1);
        return true;
    case 0xD0:
        snd_seq_ev_set_chanpress(&ev, channel, data1);
        return true;
    case 0xE0:
        snd_seq_ev_set_pitchbend(&ev, channel, (data2 << 7 | data1) - 8192);
        return true;
    default:
        break;
    }
    switch (message.status()) {
    case 0xF1:
        ev.type = SND_SEQ_EVENT_QFRAME;
        ev.data.control.value = data1;
        return true;
    case 0xF2:
        ev.type = SND_SEQ_EVENT_SONGPOS;
        ev.data.control.value = data2 << 7 | data1;
        return true;
    case 0xF3:
        ev.type = SND_SEQ_EVENT_SONGSEL;
        ev.data.control.value = data1;
        return true;
    case 0xF6:
        ev.type = SND_SEQ_EVENT_TUNE_REQUEST;
        return true;
    case 0xF8:
        ev.type = SND_SEQ_EVENT_CLOCK;
        return true;
    case 0xFA:
        ev.type = SND_SEQ_EVENT_START;
        return true;
    case 0xFB:
        ev.type = SND_SEQ_EVENT_CONTINUE;
        return true;
    case 0xFC:
        ev.type = SND_SEQ_EVENT_STOP;
        return true;
    case 0xFE:
        ev.type = SND_SEQ_EVENT_SENSING;
        return true;
    case 0xFF:
        ev.type = SND_SEQ_EVENT_RESET;
        return true;
    case 0xF9:
    case 0xFD:
        // Raw bytes: the kernel passes them to MIDI ports unchanged. alsa-lib only reads them.
        snd_seq_ev_set_sysex(&ev, 1, const_cast<std::uint8_t*>(message.bytes.data()));
        return true;
    default:
        return false;  // 0xF4, 0xF5
    }
}

}  // namespace winmm
