-- Autoboot script of a MAME run of the test boot loader built with
-- MEMORY_OUT (tests/firmware/loader.asm): waits for the loader's block at
-- 0000:0600 to say that the report is complete, then writes into the folder
-- $MAME_RUN_DIR
--   out1   standard output, as the loader's first UART would carry it
--   out2   the report (INT 13h lines, end line, text page)
--   time   "start S", "end S" and "report S": the emulated seconds at
--          which the program was started, ended and the report was complete
--          (a write tap on the block catches each at the instruction)
-- and ends the run. The time file is written last: it tells the run is
-- complete (MAME's Lua may crash while shutting down, after that). With
-- MAME_THROTTLE=1 the run keeps to real time once the program has started
-- (the boot before it runs unthrottled).
local dir = os.getenv("MAME_RUN_DIR")
local cpu = manager.machine.devices[":maincpu"]
local mem = cpu.spaces["program"]
local block = 0x600
local started, ended, reported

local function now() return manager.machine.time:as_double() end

-- The bytes from the linear address of segment START up to the far
-- pointer stored at ADDRESS.
local function dump(address, start, name)
    local offset = mem:read_u16(address)
    local segment = mem:read_u16(address + 2)
    local stop = segment * 16 + offset
    local parts = {}
    for a = start * 16, stop - 1 do parts[#parts + 1] = string.char(mem:read_u8(a)) end
    local f = assert(io.open(dir .. "/" .. name, "wb"))
    f:write(table.concat(parts))
    f:close()
end

-- The 8088's and the V20's bus is 8 bits wide: a byte a write.
tap = mem:install_write_tap(block, block + 1, "loader", function(offset, data)
    if offset == block and data == 1 and not started then
        started = now()
        -- From the program's start at the speed of the real machine, so
        -- that a peer outside (a serial line) meets its timing.
        if os.getenv("MAME_THROTTLE") == "1" then manager.machine.video.throttled = true end
    elseif offset == block and data == 2 and not ended then
        ended = now()
    elseif offset == block + 1 and data == 1 and not reported then
        reported = now()
    end
end)

emu.register_frame_done(function()
    if reported == nil or dir == nil then return end
    dump(block + 2, 0x2000, "out1")
    dump(block + 6, 0x6000, "out2")
    local f = assert(io.open(dir .. "/time", "w"))
    f:write(string.format("start %.6f\nend %.6f\nreport %.6f\n", started or 0, ended or 0, reported))
    f:close()
    dir = nil
    manager.machine:exit()
end, "loader")
