#pragma once

// A D-Bus service of the test's own on a private bus (PrivateBus, FakePortal.hpp): it owns a
// name and serves one object with one interface, answering calls as the test says. It runs on a
// thread of its own, with its own main context and connection: a client's synchronous calls
// made from the test's thread could never be answered from that thread.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace oru::testing {

class FakeBusService {
public:
    // Answers a call of `method` with `parameters` through `invocation`, on the service's thread.
    using Answer = std::function<void(const std::string& method, GVariant* parameters,
                                      GDBusMethodInvocation* invocation)>;

    // Owns `name` on the bus at `address` and serves the first interface of `xml` at `path`;
    // fails the test when it cannot within 10 s.
    FakeBusService(std::string address, std::string name, std::string path, std::string xml,
                   Answer answer)
        : address_(std::move(address)),
          name_(std::move(name)),
          path_(std::move(path)),
          xml_(std::move(xml)),
          answer_(std::move(answer)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {
        using namespace std::chrono_literals;
        std::future<bool> ready = ready_.get_future();
        thread_ = std::thread([this] { serve(); });
        if (ready.wait_for(10s) != std::future_status::ready || !ready.get())
            ADD_FAILURE() << "the fake service could not own " << name_;
    }
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;
    ~FakeBusService() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    // Broadcasts `signal` of `interface` from the object, and returns once the bus has it.
    void emit(const char* interface, const char* signal, GVariant* parameters) {
        GError* error = nullptr;
        g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), interface, signal,
                                      parameters, &error);
        if (error) {
            ADD_FAILURE() << "cannot emit " << signal << ": " << error->message;
            g_error_free(error);
        }
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

private:
    void serve() {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = nullptr;
        guint registration = 0;
        guint ownership = 0;
        if (connection_) {
            node = g_dbus_node_info_new_for_xml(xml_.c_str(), nullptr);
            static const GDBusInterfaceVTable vtable{
                &FakeBusService::onMethodCall, nullptr, nullptr, {}};
            registration = g_dbus_connection_register_object(
                connection_, path_.c_str(), node->interfaces[0], &vtable, this, nullptr, &error);
            ownership = g_bus_own_name_on_connection(
                connection_, name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                &FakeBusService::onNameAcquired, &FakeBusService::onNameLost, this, nullptr);
        }
        if (error) g_error_free(error);
        if (registration == 0) ready_.set_value(false);
        else g_main_loop_run(loop_);

        if (ownership != 0) g_bus_unown_name(ownership);
        if (registration != 0) g_dbus_connection_unregister_object(connection_, registration);
        if (node) g_dbus_node_info_unref(node);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        while (g_main_context_iteration(context_, FALSE)) {}
        g_main_context_pop_thread_default(context_);
    }

    static void onNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* service = static_cast<FakeBusService*>(self);
        if (!service->announced_) service->ready_.set_value(true);
        service->announced_ = true;
    }
    static void onNameLost(GDBusConnection*, const gchar*, gpointer self) {
        auto* service = static_cast<FakeBusService*>(self);
        if (!service->announced_) service->ready_.set_value(false);
        service->announced_ = true;
    }
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<FakeBusService*>(self)->answer_(method, parameters, invocation);
    }

    std::string address_;
    std::string name_;
    std::string path_;
    std::string xml_;
    Answer answer_;
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;  // written before ready_ is set
    std::promise<bool> ready_;
    bool announced_ = false;
    std::thread thread_;
};

}  // namespace oru::testing
