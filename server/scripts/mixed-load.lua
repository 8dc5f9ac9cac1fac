-- wrk script: a mix of the application's requests against panorama-server.
-- Bodies are prepared (with valid checksums) by load-test in $LOAD_BODIES, one request per line:
-- "<path> <body>". Each wrk thread walks the list from its own offset.
local bodies = {}
local counter = 0
local thread_index = 0
local next_index = 0

function setup(thread)
  thread:set("thread_index", next_index)
  next_index = next_index + 1
end

function init(args)
  for line in io.lines(os.getenv("LOAD_BODIES")) do
    local path, body = line:match("^(%S+) (.*)$")
    bodies[#bodies + 1] = { path = path, body = body }
  end
  counter = thread_index * 7919
end

function request()
  counter = counter + 1
  local item = bodies[(counter % #bodies) + 1]
  return wrk.format("POST", item.path, { ["Content-Type"] = "application/x-www-form-urlencoded" }, item.body)
end

local statuses = {}
function response(status, headers, body)
  local key = tostring(status) .. " " .. body:sub(1, 2)
  statuses[key] = (statuses[key] or 0) + 1
end

function done(summary, latency, requests)
  io.write(string.format("requests %d, errors %d, p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n",
    summary.requests, summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout, latency:percentile(50) / 1000, latency:percentile(90) / 1000,
    latency:percentile(99) / 1000, latency.max / 1000))
end
