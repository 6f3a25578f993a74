// The readers and writers of the envelope and the bootstrap payloads, compiled once, and the
// reading of a whole frame body.
#include "korvo/protocol/messages.hpp"

#include "korvo/protocol/json_codec.hpp"

namespace korvo::protocol {

JsonResult<ProtocolMessage> read_protocol_message(std::string_view body) {
  if (ProtocolMessage message; read_json_document_quickly(body, message)) return message;
  // Declined by the quick reader: read again carefully, which finds the error if there is one.
  JsonReader reader(body);
  ProtocolMessage message;
  // Not placed here: every error the document can place is placed by the readers already.
  if (auto st = json_read_into(reader, message); !st) return json_fail(std::move(st.error()));
  if (auto st = reader.finish(); !st) return json_fail(std::move(st.error()));
  return message;
}

}  // namespace korvo::protocol

KORVO_PROTOCOL_MESSAGES_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
