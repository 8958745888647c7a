#include "platform/screen.h"

#include "platform/pc.h"

namespace {

constexpr int16_t screen_rows = 25;
constexpr int16_t screen_columns = 80;
constexpr uint8_t int_video = 0x10;

struct Window {
    int16_t top = 1;
    int16_t left = 1;
    int16_t bottom = screen_rows;
    int16_t right = screen_columns;
};

// What the services know of the screen; read from the firmware on first use.
bool started = false;
uint8_t start_mode = 3;
uint16_t video_segment = pc::colour_text_segment;
Window window;
int16_t cursor_row = 1;  // screen coordinates, always inside the window
int16_t cursor_column = 1;
// The hardware cursor lags behind: it goes where the services have the
// cursor only when the program waits for a key, writes through DOS or ends
// (scr_place_cursor), not after every write. True while it lags.
bool cursor_pending = false;
bool wrap = true;
int16_t text_colour = 7;
int32_t back_colour = 0;

int16_t clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : (v > high ? high : v); }

uint16_t video(RegisterBlock& r) { return pc::firmware_interrupt(int_video, r, r); }

void start() {
    if (started) return;
    started = true;
    RegisterBlock r{};
    r.set_ah(0x0F);
    video(r);
    start_mode = r.al() & 0x7FU;
    video_segment = pc::text_segment(start_mode == 7);
    r = RegisterBlock{};
    r.set_ah(0x03);
    video(r);
    cursor_row = clamp(static_cast<int16_t>(r.dh() + 1), 1, screen_rows);
    cursor_column = clamp(static_cast<int16_t>(r.dl() + 1), 1, screen_columns);
}

// The firmware call that sets the cursor, kept between calls: page 0 (BX)
// stays zero; the registers come back into a block of their own.
RegisterBlock cursor_call;
RegisterBlock cursor_reply;

void move_hardware_cursor() {
    cursor_pending = false;
    cursor_call.ax = 0x0200;
    cursor_call.dx = static_cast<uint16_t>((cursor_row - 1) * 256 + (cursor_column - 1));
    pc::firmware_interrupt(int_video, cursor_call, cursor_reply);
}

uint8_t attribute() {
    const auto fg = static_cast<uint8_t>(text_colour & 0x0F);
    const auto blink = static_cast<uint8_t>((text_colour & 0x10) != 0 ? 0x80 : 0);
    return static_cast<uint8_t>(blink | ((back_colour & 7) << 4U) | fg);
}

// A character cell: the character in the low byte, the attribute in the
// high one. The attribute is shifted as an unsigned: as a uint8_t it would
// become an int, which is 16 bits on DOS, where 80h << 8 (blinking or a
// bright background) does not fit it.
constexpr uint16_t cell(uint8_t character, uint8_t attr) {
    return static_cast<uint16_t>(character | (static_cast<unsigned>(attr) << 8U));
}
static_assert(cell(' ', 0x8F) == 0x8F20 && cell(0xB0, 0xFF) == 0xFFB0, "attributes from 80h up");

uint16_t cell_offset(int16_t row, int16_t column) {
    return static_cast<uint16_t>(2 * (screen_columns * (row - 1) + column - 1));
}

void fill_row(int16_t row, int16_t left, int16_t right, uint8_t attr) {
    pc::fill_far(video_segment, cell_offset(row, left), cell(' ', attr),
                 static_cast<uint16_t>(right - left + 1));
}

// Moves the window's rows up one and blanks its last row.
void scroll_up() {
    const auto width = static_cast<uint16_t>(2 * (window.right - window.left + 1));
    for (int16_t row = window.top; row < window.bottom; ++row)
        far_copy(video_segment, cell_offset(static_cast<int16_t>(row + 1), window.left), video_segment,
                 cell_offset(row, window.left), width);
    fill_row(window.bottom, window.left, window.right, attribute());
}

}  // namespace

void scr_restart() {
    started = false;
    start_mode = 3;
    video_segment = pc::colour_text_segment;
    cursor_row = 1;
    cursor_column = 1;
    cursor_pending = false;
    cursor_call = RegisterBlock{};
    cursor_reply = RegisterBlock{};
    window = Window{};
    wrap = true;
    text_colour = 7;
    back_colour = 0;
    start();
}

uint16_t scr_video_segment() {
    start();
    return video_segment;
}

void scr_get_video_config(VideoConfig& config) {
    start();
    config = VideoConfig{640, 200, screen_columns, screen_rows, 16, 4, 8, 0, adapter_cga, monitor_colour, 16};
    RegisterBlock r{};
    r.set_ah(0x0F);
    video(r);
    config.mode_number = static_cast<int16_t>(r.al() & 0x7FU);

    // The display combination call answers only on a VGA (and MCGA).
    r = RegisterBlock{};
    r.ax = 0x1A00;
    video(r);
    if (r.al() == 0x1A) {
        switch (r.bl()) {
            case 0x07:
                config.adapter = adapter_vga;
                config.monitor = monitor_mono;
                break;
            case 0x08:
                config.adapter = adapter_vga;
                config.monitor = monitor_analog;
                break;
            case 0x04:
                config.adapter = adapter_ega;
                config.monitor = monitor_enhanced;
                break;
            case 0x05:
                config.adapter = adapter_ega;
                config.monitor = monitor_mono;
                break;
            case 0x01:
                config.adapter = adapter_mda;
                config.monitor = monitor_mono;
                break;
            default:
                config.adapter = adapter_cga;
                config.monitor = monitor_colour;
                break;
        }
        if (config.adapter == adapter_vga) {
            config.pixel_height = 400;
            config.memory_kib = 256;
        }
        return;
    }
    // EGA information: an EGA BIOS changes BL (memory size code, 0 to 3);
    // BH says whether the monitor is monochrome.
    r = RegisterBlock{};
    r.set_ah(0x12);
    r.set_bl(0x10);
    video(r);
    if (r.bl() != 0x10) {
        config.adapter = adapter_ega;
        config.monitor = r.bh() == 1 ? monitor_mono : monitor_enhanced;
        config.pixel_height = 350;
        config.memory_kib = static_cast<int16_t>(64 * (1 + (r.bl() & 3U)));
        return;
    }
    // Neither: the equipment word's initial video mode tells monochrome
    // (11b) from colour.
    const uint16_t equipment = pc::peek_word(0x0040, 0x0010);
    if ((equipment & 0x0030U) == 0x0030U) {
        config.adapter = adapter_mda;
        config.monitor = monitor_mono;
        config.pixel_width = 720;
        config.pixel_height = 350;
        config.colour_count = 2;
        config.bits_per_pixel = 1;
        config.video_pages = 1;
        config.memory_kib = 4;
    }
}

void scr_set_text_window(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    start();
    if (top > bottom) {
        const int16_t t = top;
        top = bottom;
        bottom = t;
    }
    if (left > right) {
        const int16_t t = left;
        left = right;
        right = t;
    }
    window.top = clamp(top, 1, screen_rows);
    window.bottom = clamp(bottom, 1, screen_rows);
    window.left = clamp(left, 1, screen_columns);
    window.right = clamp(right, 1, screen_columns);
    cursor_row = window.top;
    cursor_column = window.left;
    cursor_pending = true;
}

void scr_set_text_position(int16_t row, int16_t column) {
    start();
    const int16_t height = static_cast<int16_t>(window.bottom - window.top + 1);
    const int16_t width = static_cast<int16_t>(window.right - window.left + 1);
    cursor_row = static_cast<int16_t>(window.top + clamp(row, 1, height) - 1);
    cursor_column = static_cast<int16_t>(window.left + clamp(column, 1, width) - 1);
    cursor_pending = true;
}

TextPosition scr_get_text_position() {
    start();
    return {static_cast<int16_t>(cursor_row - window.top + 1),
            static_cast<int16_t>(cursor_column - window.left + 1)};
}

void scr_out_text(const char* text) {
    start();
    if (text == nullptr) return;
    cursor_pending = true;
    const uint8_t attr = attribute();
    // A run at a time: the characters up to the window's right edge go out
    // in one call.
    while (*text != '\0') {
        const auto room = static_cast<uint16_t>(window.right - cursor_column + 1);
        uint16_t n = 0;
        while (n < room && text[n] != '\0') ++n;
        pc::put_text_far(video_segment, cell_offset(cursor_row, cursor_column), text, n, attr);
        text += n;
        // On the last one written (n is at most 80).
        cursor_column = static_cast<int16_t>(cursor_column + static_cast<int16_t>(n) - 1);
        if (n < room) {
            ++cursor_column;
            return;
        }
        // At the right edge. With wrapping off the cursor stays there and
        // what follows is dropped.
        if (!wrap) return;
        cursor_column = window.left;
        if (cursor_row < window.bottom)
            ++cursor_row;
        else
            scroll_up();
    }
}

void scr_place_cursor() {
    if (cursor_pending) move_hardware_cursor();
}

void scr_set_wrap(int16_t on) {
    start();
    wrap = on != 0;
}

void scr_set_text_colour(int16_t colour) {
    start();
    text_colour = colour;
}
int16_t scr_get_text_colour() {
    start();
    return text_colour;
}
void scr_set_back_colour(int32_t colour) {
    start();
    back_colour = colour;
}
int32_t scr_get_back_colour() {
    start();
    return back_colour;
}

void scr_clear(int16_t mode) {
    start();
    (void)mode;  // only the window clear (2) exists
    const uint8_t attr = attribute();
    for (int16_t row = window.top; row <= window.bottom; ++row)
        fill_row(row, window.left, window.right, attr);
    cursor_row = window.top;
    cursor_column = window.left;
    cursor_pending = true;
}

void scr_remap_palette(int16_t index, int32_t colour) {
    start();
    const auto red = static_cast<uint8_t>(colour & 0x3F);
    const auto green = static_cast<uint8_t>((colour >> 8) & 0x3F);
    const auto blue = static_cast<uint8_t>((colour >> 16) & 0x3F);
    VideoConfig config{};
    scr_get_video_config(config);
    RegisterBlock r{};
    if (config.adapter == adapter_vga) {
        // The palette register says which DAC entry the index shows.
        r.ax = 0x1007;
        r.set_bl(static_cast<uint8_t>(index & 0x0F));
        video(r);
        const uint8_t dac_entry = r.bh();
        r = RegisterBlock{};
        r.ax = 0x1010;
        r.bx = dac_entry;
        r.set_dh(red);
        r.set_ch(green);
        r.set_cl(blue);
        video(r);
    } else if (config.adapter == adapter_ega) {
        // The EGA shows 64 colours, two bits per component (rgbRGB): the
        // nearest of 0, 15h, 2Ah, 3Fh for each.
        auto level = [](uint8_t v) { return static_cast<uint8_t>((v * 3 + 31) / 63); };
        auto bits = [](uint8_t l, unsigned primary, unsigned secondary) {
            return static_cast<uint8_t>((((l >> 1U) & 1U) << primary) | ((l & 1U) << secondary));
        };
        const auto value =
            static_cast<uint8_t>(bits(level(red), 2, 5) | bits(level(green), 1, 4) | bits(level(blue), 0, 3));
        r.ax = 0x1000;
        r.set_bl(static_cast<uint8_t>(index & 0x0F));
        r.set_bh(value);
        video(r);
    }
}

void scr_set_video_mode(int16_t mode) {
    start();
    RegisterBlock r{};
    r.set_ah(0x00);
    r.set_al(mode < 0 ? start_mode : static_cast<uint8_t>(mode));
    video(r);
    // The mode now in force, as the BIOS keeps it: an adapter may refuse the
    // mode asked for (a monochrome one knows only 7), and AL after the call
    // is not the mode on every BIOS.
    video_segment = pc::text_segment((pc::peek_byte(0x0040, 0x0049) & 0x7FU) == 7);
    window = Window{};
    cursor_row = 1;
    cursor_column = 1;
    // A mode set homes the cursor, but a BIOS that refuses the mode (a CGA
    // asked for 7) leaves it where it was: it is to come to the services'
    // place.
    cursor_pending = pc::peek_word(0x0040, 0x0050) != 0;  // column, row of page 0
}
