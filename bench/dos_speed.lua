-- Autoboot script of bench/dos_speed.sh: the runner's own script
-- (tests/mame/run.lua: the loader's output and its start and end marks),
-- and with it taps that time what the program does on the text page.
--
-- The run is cut into phases at the keys the program takes (each write of
-- the loader's key pointer, at BENCH_KEY_NEXT, starts one): phase 0 from the
-- program's start to its first key, phase N from key N on. For each phase
-- $BENCH_LOG gets one line
--   phase N start S first S wfirst S last S written B read B
--         tfirst S tlast S ticks B
-- in emulated seconds (deterministic): when the phase began, the first
-- access to the text page (B8000h-B8FFFh) in it, the first and the last
-- write to it, the
-- distinct bytes of the page written and the bytes read, then the first and
-- the last read of the BIOS tick count (0040:006Ch) by the program's own
-- code (the BIOS's timer routine reads it too) before its next access to
-- the page (the toolkit's delay calibration) and the bytes of it read. A last line "end S".
local log_name = os.getenv("BENCH_LOG")
local key_next = tonumber(os.getenv("BENCH_KEY_NEXT"), 16)
local cpu = manager.machine.devices[":maincpu"]
local mem = cpu.spaces["program"]
local program_cs = 0x1000 -- the loader's program segment
local page, page_end = 0xB8000, 0xB8FFF
local block = 0x600

local function now() return manager.machine.time:as_double() end

local phases = {}
local current
local started, ended

local function new_phase(t)
    current = { start = t, first = nil, wfirst = nil, last = nil, written = {}, count = 0, read = 0,
        tfirst = nil, tlast = nil, ticks = 0 }
    phases[#phases + 1] = current
end

local function touch(t)
    if not current then return end
    if not current.first then current.first = t end
    -- The calibration's reads of the tick count end at the next access
    -- to the page.
    if current.tfirst then current.tdone = true end
end

bench_block_tap = mem:install_write_tap(block, block, "bench block", function(offset, data)
    if data == 1 and not started then
        started = now()
        new_phase(started)
    elseif data == 2 and started and not ended then
        ended = now()
    end
end)

bench_key_tap = mem:install_write_tap(key_next, key_next, "bench keys", function(offset, data)
    if started and not ended then new_phase(now()) end
end)

bench_page_write = mem:install_write_tap(page, page_end, "bench page writes", function(offset, data)
    if not current or ended then return end
    local t = now()
    touch(t)
    if not current.wfirst then current.wfirst = t end
    current.last = t
    if not current.written[offset] then
        current.written[offset] = true
        current.count = current.count + 1
    end
end)

bench_page_read = mem:install_read_tap(page, page_end, "bench page reads", function(offset, data)
    if not current or ended then return end
    touch(now())
    current.read = current.read + 1
end)

bench_tick_read = mem:install_read_tap(0x46C, 0x46F, "bench ticks", function(offset, data)
    if not current or ended or current.tdone or cpu.state["CS"].value ~= program_cs then return end
    local t = now()
    if not current.tfirst then current.tfirst = t end
    current.tlast = t
    current.ticks = current.ticks + 1
end)

local written_out = false
emu.register_frame_done(function()
    if written_out or not ended or not log_name then return end
    written_out = true
    local f = assert(io.open(log_name, "w"))
    for i, p in ipairs(phases) do
        f:write(string.format(
            "phase %d start %.6f first %.6f wfirst %.6f last %.6f written %d read %d tfirst %.6f tlast %.6f ticks %d\n",
            i - 1, p.start, p.first or p.start, p.wfirst or p.start, p.last or p.start, p.count, p.read,
            p.tfirst or p.start, p.tlast or p.start, p.ticks))
    end
    f:write(string.format("end %.6f\n", ended))
    f:close()
end, "bench")

dofile(os.getenv("BENCH_RUNNER_LUA"))
