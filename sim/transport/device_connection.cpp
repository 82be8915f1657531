#include "device_connection.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "device_services.h"
#include "platform/print_sink.h"
#include "service_request.h"

namespace quillet::sim::transport {

namespace {

// A service name for a log line: printable, and short.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    out += (byte >= 0x20 && byte != 0x7F) || byte >= 0x80 ? c : '.';
  }
  return out;
}

}  // namespace

DeviceConnection::DeviceConnection(int number, TcpSocket socket, std::shared_ptr<SimDevice> device,
                                   std::shared_ptr<Clock> clock, std::string banner)
    : number_(number),
      socket_(std::move(socket)),
      device_(std::move(device)),
      clock_(std::move(clock)),
      banner_(std::move(banner)) {}

void DeviceConnection::log(const std::string& line) const {
  print("[conn " + std::to_string(number_) + "] " + line);
}

bool DeviceConnection::send(const Message& message) {
  std::lock_guard<std::mutex> lock(write_mutex_);
  return socket_.write_all(encode_message(message));
}

void DeviceConnection::end(const std::string& reason) {
  std::vector<std::shared_ptr<TransportStream>> open;
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (end_reason_.empty())
      end_reason_ = reason;
    for (auto& [id, stream] : streams_)
      open.push_back(stream);
    streams_.clear();
  }
  socket_.shutdown();
  for (auto& stream : open)
    stream->peer_closed();
}

void DeviceConnection::close(const std::string& reason) {
  end(reason);
}

void DeviceConnection::serve() {
  log("connected from " + socket_.peer());
  std::string reason = "the host closed the connection";
  for (;;) {
    char raw[kHeaderSize];
    if (!socket_.read_exact(raw, sizeof raw))
      break;
    const Header header = decode_header(raw);
    const std::string problem = header_problem(header, kDeviceMaxPayload);
    if (!problem.empty()) {
      reason = "bad input: " + problem;
      break;
    }
    std::string payload(header.length, '\0');
    if (header.length > 0 && !socket_.read_exact(payload.data(), payload.size())) {
      reason = "the host left inside a " + command_name(header.command) + " payload";
      break;
    }
    if (!handle(header, payload))
      break;
  }
  end(reason);
  std::lock_guard<std::mutex> lock(state_mutex_);
  log("closed: " + end_reason_);
}

bool DeviceConnection::handle(const Header& header, const std::string& payload) {
  if (header.command == kCnxn) {
    host_max_payload_ = std::clamp<size_t>(header.arg1, 1, kDeviceMaxPayload);
    log("handshake: " + printable(payload));
    connected_ = true;
    return send({kCnxn, kProtocolVersion, kDeviceMaxPayload, banner_});
  }
  if (!connected_) {
    end("bad input: " + command_name(header.command) + " before the handshake");
    return false;
  }
  switch (header.command) {
    case kOpen:
      if (header.arg0 == 0) {
        end("bad input: OPEN with stream id 0");
        return false;
      }
      open_stream(header.arg0, payload);
      return true;
    case kOkay:
      if (auto stream = find_stream(header.arg1))
        stream->peer_ready();
      return true;
    case kWrte:
      if (auto stream = find_stream(header.arg1)) {
        switch (stream->deliver(payload)) {
          case TransportStream::Delivery::kAcknowledge:
            return send({kOkay, stream->local_id(), stream->remote_id(), {}});
          case TransportStream::Delivery::kHold:
            return true;
          case TransportStream::Delivery::kOverrun:
            end("bad input: WRTE on stream " + std::to_string(header.arg1) +
                " before the device's OKAY");
            return false;
        }
      }
      return send({kClse, 0, header.arg0, {}});
    case kClse:
      if (auto stream = find_stream(header.arg1)) {
        forget_stream(header.arg1);
        stream->peer_closed();
      }
      return true;
    default:
      // AUTH only answers a device's challenge, and this device sets none.
      log("ignored " + command_name(header.command));
      return true;
  }
}

void DeviceConnection::open_stream(uint32_t remote_id, const std::string& service) {
  auto request = parse_service(service);
  if (!request) {
    log("refused unknown service '" + printable(service.substr(0, service.find('\0'))) + "'");
    send({kClse, 0, remote_id, {}});
    return;
  }
  std::shared_ptr<TransportStream> stream;
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    const uint32_t local_id = next_id_++;
    std::weak_ptr<DeviceConnection> self = weak_from_this();
    stream = std::make_shared<TransportStream>(local_id, remote_id, host_max_payload_,
                                               [self](const Message& message) {
                                                 auto connection = self.lock();
                                                 return connection && connection->send(message);
                                               });
    streams_[local_id] = stream;
  }
  send({kOkay, stream->local_id(), remote_id, {}});
  // The thread keeps the connection alive until its service is done.
  std::thread([self = shared_from_this(), stream, request = *request] {
    ServiceContext context{*self->device_, *self->clock_,
                           [&self](const std::string& line) { self->log(line); }};
    run_service(request, *stream, context);
    stream->finish();
    self->forget_stream(stream->local_id());
  }).detach();
}

std::shared_ptr<TransportStream> DeviceConnection::find_stream(uint32_t local_id) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  auto found = streams_.find(local_id);
  return found == streams_.end() ? nullptr : found->second;
}

void DeviceConnection::forget_stream(uint32_t local_id) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  streams_.erase(local_id);
}

}  // namespace quillet::sim::transport
